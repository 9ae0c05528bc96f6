-- Pictures of the inventory panel, cut from the demo atlas (sprite_atlas_png: a checker of
-- red and blue 32-pixel cells) and stretched; the panel's UI script tints them.

-- The panel's band along the bottom of the screen.
panel_back = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 32, 0, 64, 32 },
    Size = { 926, 120 },
}

-- The plate under an item's picture.
item_back = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 32, 0, 64, 32 },
    Size = { 64, 64 },
}

-- The strip under an item's caption; the list sizes it to the text.
caption_back = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 32, 0, 64, 32 },
    Size = { 70, 20 },
}

-- The frame of a selected slot.
selection = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 0, 0, 32, 32 },
    Size = { 68, 68 },
}

-- A page button.
page_button = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 0, 0, 32, 32 },
    Size = { 36, 60 },
}

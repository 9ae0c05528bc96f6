-- Pictures of the hint panel, cut from the demo atlas (sprite_atlas_png: a checker of red
-- and blue 32-pixel cells) and stretched; the panel's scene tints them.

-- The hint button's face.
hint_face = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 0, 0, 32, 32 },
    Size = { 110, 80 },
}

-- The gauge under it; the scene scales the bright one along as the button charges.
hint_gauge = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 32, 0, 64, 32 },
    Size = { 110, 8 },
}

-- The map button beside it.
hint_map = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 32, 0, 64, 32 },
    Size = { 100, 80 },
}

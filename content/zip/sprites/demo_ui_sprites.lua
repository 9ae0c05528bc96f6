-- Pictures of the demo UI windows, cut from the demo atlas (sprite_atlas_png: a checker of
-- red and blue 32-pixel cells). The windows stretch and tint single cells.

-- A blue cell, for window backgrounds.
panel = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 32, 0, 64, 32 },
    Size = { 600, 400 },
}

-- A blue cell for the smaller shared panel.
small_panel = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 32, 0, 64, 32 },
    Size = { 260, 120 },
}

-- A red cell, for buttons.
button = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 0, 0, 32, 32 },
    Size = { 160, 48 },
}

-- Four cells side by side, drawn 8 units right of the widget: its own position is an offset.
emblem = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 0, 0, 128, 32 },
    Size = { 200, 50 },
    Pos = { 8, 0 },
}

-- The HUD's round buttons: a red cell for the way back, a blue one for the menu.
hud_back = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 0, 0, 32, 32 },
    Size = { 100, 100 },
}
hud_menu = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 32, 0, 64, 32 },
    Size = { 100, 100 },
}

-- The profile dialog and its small windows: the list's field, the scroll thumb and the
-- name entry's field, tinted by the scenes and scripts that draw them.
profile_list = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 32, 0, 64, 32 },
    Size = { 440, 224 },
}
scroll_track = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 32, 0, 64, 32 },
    Size = { 24, 224 },
}
scroll_thumb = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 0, 0, 32, 32 },
    Size = { 24, 48 },
}
text_field = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 32, 0, 64, 32 },
    Size = { 400, 48 },
}
-- The mark under the profile list's selected row.
profile_row = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 0, 0, 32, 32 },
    Size = { 440, 32 },
}
-- A red cell as the list view's selection bar, one row of the settings' list.
list_selection = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 0, 0, 32, 32 },
    Size = { 440, 28 },
}
-- The HUD's casket button: the amulet's picture.
hud_casket = {
    Image0 = "item_amulet_png",
    Size = { 90, 90 },
}
-- The HUD's book button: the ring about the book of the HUD's scene, which shows through it.
hud_book_ring = {
    Image0 = "hud_book_ring_png",
    Size = { 80, 80 },
}

-- Pictures of the locations map: the parchment, and a white cell stretched to the size of
-- each place and mark, which the map's scene tints with its flat colours.

map_background = {
    Image0 = "map_background_png",
    SrcRect0 = { 0, 0, 1366, 768 },
    Size = { 1366, 768 },
}

-- A place's clickable area.
map_place = {
    Image0 = "map_white_png",
    SrcRect0 = { 2, 2, 6, 6 },
    Size = { 150, 100 },
}

-- The ring round the current place, 10 wider on each side.
map_frame = {
    Image0 = "map_white_png",
    SrcRect0 = { 2, 2, 6, 6 },
    Size = { 170, 120 },
}

-- The bar under a place: bright when it can be reached, dim when not.
map_bar = {
    Image0 = "map_white_png",
    SrcRect0 = { 2, 2, 6, 6 },
    Size = { 150, 16 },
}

-- The mark of something left to do there.
map_star = {
    Image0 = "map_white_png",
    SrcRect0 = { 2, 2, 6, 6 },
    Size = { 28, 28 },
}

-- The highlight over the place under the pointer.
map_highlight = {
    Image0 = "map_white_png",
    SrcRect0 = { 2, 2, 6, 6 },
    Size = { 150, 10 },
}

-- The close button's face.
map_close = {
    Image0 = "map_white_png",
    SrcRect0 = { 2, 2, 6, 6 },
    Size = { 60, 60 },
}

-- Pictures of the options and difficulty windows: one white cell, stretched and tinted by
-- the UI scripts.
white = {
    Image0 = "options_white_png",
    SrcRect0 = { 0, 0, 8, 8 },
    Size = { 8, 8 },
}

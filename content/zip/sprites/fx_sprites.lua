-- Sprites of the demo particle effects (tinted by each effect).

-- An 8 x 8 white spark.
spark = {
    Image0 = "room_window_mask_png",
    SrcRect0 = { 0, 0, 8, 8 },
    Size = { 8, 8 },
}

-- A 32 x 8 white streak that tails are drawn with: a tail sets the corners of a one-cell
-- mesh for every segment it draws.
streak = {
    Image0 = "room_window_mask_png",
    SrcRect0 = { 0, 0, 32, 8 },
    Size = { 32, 8 },
    Mesh = { sizeX = 1, sizeY = 1 },
}

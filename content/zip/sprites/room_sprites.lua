-- Sprites of the first demo room.

-- A flip book of the four cells of room_lamp_strip_png (128 x 32: lit, dim, lit, dim),
-- each cell drawn at 64 x 64.
lamp = {
    Image0 = "room_lamp_strip_png",
    SrcRect0 = { 0, 0, 32, 32 },
    Size = { 64, 64 },
    Animation = {
        Frames = {
            { SrcRect0 = { 0, 0, 32, 32 } },
            { SrcRect0 = { 32, 0, 64, 32 } },
            { SrcRect0 = { 64, 0, 96, 32 } },
            { SrcRect0 = { 96, 0, 128, 32 } },
        },
    },
}

-- An 8 x 8 white spark for the room's particle effects (tinted by each effect).
spark = {
    Image0 = "room_window_mask_png",
    SrcRect0 = { 0, 0, 8, 8 },
    Size = { 8, 8 },
}

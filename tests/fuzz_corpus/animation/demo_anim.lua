-- A panel that slides in from the left while fading in, then settles; its source
-- rectangle steps through three cells of a 64 x 64 sheet.
Animation = {
    loop = 1,
    speedCoef = 1,
    Frames = {
        { duration = 0.5, alpha = 0,   pos = { -200, 300 }, srcRect = { 0,   0, 64,  64 } },
        { duration = 0.5, alpha = 0.8, pos = { 120, 300 },  srcRect = { 64,  0, 128, 64 } },
        { duration = 1.0, alpha = 1,   pos = { 100, 300 },  srcRect = { 128, 0, 192, 64 }, loopCoeff = 0.5 },
        { duration = 0,   alpha = 1,   pos = { 100, 300 },  srcRect = { 128, 0, 192, 64 } },
    },
}

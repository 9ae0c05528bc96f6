Animation = {
    loop = 0,
    speedCoef = -2.5,
    Frames = {
        { duration = 0.25, angle = 0, scale = { 1, 1 }, srcRect = { 0, 0, 1, 1 }, loopCoeff = 0 },
        { duration = 0, angle = 90, scale = { "2", 0.5 }, srcRect = { 1, 1, 2, 2 } },
        { duration = -1, angle = 1e30, scale = { -1, 1e-30 }, srcRect = { 0, 0, 0, 0 }, loopCoeff = 3 },
        { duration = 1e38, angle = -0.0, scale = { 1, 1 }, srcRect = { 5, 5, 6, 6 } },
    },
}

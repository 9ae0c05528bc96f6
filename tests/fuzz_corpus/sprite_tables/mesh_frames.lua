sprite = {
    Image0 = "sprite_atlas_png", SrcRect0 = { 0, 0, 32, 32 },
    Image1 = "sprite_atlas_png", Package1 = "demo", SrcRect1 = { 32, 0, 64, 32 },
    Image2 = "other_png",
    ETC1PairedTextures = 1,
    Pos = { 10, 20 }, Size = { 64, 48 }, rotCenter = { 5, 5 }, Angle = 45, MirrorH = 1, MirrorV = true,
    ClipRect = { 0, 0, 100, 100 }, Color = { 255, 128, 0, 200 }, BlendMode = "add",
    Mesh = {
        sizeX = 2, sizeY = 3,
        Vertecies = {
            { x = 0, y = 0, Pos = { -5, -5 }, Color = { 255, 0, 0, 255 } },
            { x = 2, y = 3, Pos = { 70, 50 } },
            { x = 1, y = 1 },
        },
    },
}

-- Demo sprites over the generated atlas (sprite_atlas_png, 128 x 64, 32-pixel cells).

-- A rectangle other tables name by reference: { file, key, package }.
atlasCell = { 32, 0, 64, 32 }

-- One frame, the whole atlas.
whole = {
    Image0 = "sprite_atlas_png",
    Pos = { 100, 80 },
}

-- One frame given by reference, tinted, turned about its centre.
cell = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { "demo_sprites_lua", "atlasCell", "default" },
    Pos = { 300, 80 },
    Angle = 15,
    Color = { 255, 255, 255, 200 },
}

-- Four frames, one per cell of the top row; the last has no SrcRect and repeats frame 0.
flipbook = {
    Image0 = "sprite_atlas_png", SrcRect0 = { 0, 0, 32, 32 },
    Image1 = "sprite_atlas_png", SrcRect1 = { 32, 0, 64, 32 },
    Image2 = "sprite_atlas_png", SrcRect2 = { 64, 0, 96, 32 },
    Image3 = "sprite_atlas_png",
    Size = { 64, 64 },
    Pos = { 400, 80 },
    BlendMode = "add",
}

-- A 2 x 2 mesh whose centre is pulled down and coloured, and a mirrored edge.
wave = {
    Image0 = "sprite_atlas_png",
    Pos = { 100, 300 },
    Size = { 256, 128 },
    MirrorH = 1,
    Mesh = {
        sizeX = 2,
        sizeY = 2,
        Vertecies = {
            { x = 1, y = 1, Pos = { 128, 80 }, Color = { 255, 255, 0, 255 } },
            { x = 0, y = 2, Pos = { 0, 128 } },  -- no Color: transparent black
        },
    },
}

-- The fast-sprite form: no mesh.
button = {
    Image0 = "sprite_atlas_png",
    SrcRect0 = { 0, 32, 64, 64 },
    Pos = { 600, 80 },
    Color = { 200, 255, 200, 255 },
}

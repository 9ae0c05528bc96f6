-- The path of effects/fx_path.xml, in workspace units: right along the top, then down.
Animation = {
    loop = 0,
    speedCoef = 1,
    Frames = {
        { duration = 1, pos = { 483, 284 } },
        { duration = 1, pos = { 883, 284 } },
        { duration = 0, pos = { 883, 484 } },
    },
}

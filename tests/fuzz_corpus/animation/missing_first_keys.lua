Animation = { loop = true, Frames = { { duration = 1 }, { duration = 2, alpha = 1, pos = { 3, 4 } }, "skipped" } }

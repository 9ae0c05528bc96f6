sprite = { Image0 = "sprite_atlas_png", Pos = { 100, 80 }, BlendMode = "color" }

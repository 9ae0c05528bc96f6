window = { id = "win", class = "UIWidget", initialState = "onIdle",
    states = { { id = "onIdle", propertyChanges = { { target = "spark", property = "transparency", value = 0.005, duration = 0.5 } } } },
    childs = {
        { id = "spark", class = "UIParticleFX", filename = "sparks_xml", position = { 10, 10 } },
        { id = "dust", class = "UIParticleFX", filename = "", processMessageReturnValue = 1 },
        { id = "glow", class = "UIParticleFX", color = { 255, 0, 0, 128 } } } }

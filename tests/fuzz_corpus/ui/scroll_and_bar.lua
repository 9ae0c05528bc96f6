window = { id = "win", class = "UIWidget", initialState = "onIdle",
    states = { { id = "onIdle", propertyChanges = { { target = "win", property = "transparency", value = 1 } } } },
    childs = {
        { id = "area", class = "UIScrollArea", progressBar = "sb", size = { 50, 20 }, orientation = "vert",
          childs = { { id = "row", class = "UILabel", size = { 50, 90 } } } },
        { id = "list", class = "UIScrollArea", orientation = "hor", kinetic = 1, size = { 0, 0 },
          childs = { { id = "cell", class = "UILabel", position = { -5, 0 }, size = { 30, 10 } } } },
        { id = "sb", class = "UIProgressBar", position = { 4, 0 }, bar = "fill", thumb = "knob", lrOffsets = { 30, 30 },
          orientation = 1, kinetic = 1, kineticSpeed = -3, step = 2,
          childs = { { id = "fill", class = "UISprite", size = { 6, 40 } }, { id = "knob", class = "UILabel" } } },
        { id = "level", class = "UIProgressBar", locked = 1, kineticSpeed = 0 } } }

window = { id = "win", class = "UIWidget", initialState = "onIdle",
    states = { { id = "onIdle", propertyChanges = { { target = "win", property = "transparency", value = 1 } } } },
    childs = {
        { id = "names", class = "UIListView", position = { 10, 20 }, lineHeight = 24, size = { 200, 96 },
          fontPreset = "nowhere", kinetic = 1, progressBar = "sb" },
        { id = "own", class = "UIListView", lineHeight = -3, orientation = "hor",
          childs = { { id = "childScrollArea", class = "UIScrollArea", size = { 0, 0 } } } },
        { id = "deep", class = "UIListView",
          childs = { { id = "box", class = "UIWidget", childs = { { id = "childScrollArea", class = "UILabel" } } } } },
        { id = "sb", class = "UIProgressBar", orientation = 1 } } }

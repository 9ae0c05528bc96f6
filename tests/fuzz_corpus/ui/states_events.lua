window = { id = "win", class = "UIWidget", initialState = "glow", customClientRect = { 0, 0, 100, 100 },
    states = { { id = "glow", propertyChanges = {
        { target = "win", property = "color", value = { 1, 2, 3, 4 }, duration = 1 },
        { target = "b", property = "offset", value = { 2, 2 } },
        { target = "s", property = "scale", value = { 2, 2 } } } } },
    childs = {
        { id = "b", class = "UIButton", text = "#KEY", captionOrder = 0, customClientRect = { 0, 0, 50, 50 },
          events = { { element = "b", slot = "clicked", command = "hide: win ,," } } },
        { id = "s", class = "UISprite", size = { 4, 4 }, scale = { 1, 3 } },
        { id = "l", class = "UILabel", sizeof = "b", wordWrap = 1, enabled = 0 },
        { id = "x", class = "UIListView" } } }

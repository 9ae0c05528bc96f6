window = { id = "win", class = "UIWidget", initialState = "onIdle",
    states = { { id = "onIdle", propertyChanges = { { target = "win", property = "transparency", value = 1 } } } },
    childs = {
        { id = "full", class = "UICheckBox", thumb = "tick", captionOrder = 5, text = "#FULL", halign = 0,
          states = { { id = "onPress", propertyChanges = { { target = "tick", property = "offset", value = { 1, 1 } } } } },
          childs = { { id = "tick", class = "UISprite", size = { 8, 8 } }, { id = "caption", class = "UIWidget" } } },
        { id = "bare", class = "UICheckBox", thumb = "", captionOrder = -2 },
        { id = "self", class = "UICheckBox", thumb = "self" } } }

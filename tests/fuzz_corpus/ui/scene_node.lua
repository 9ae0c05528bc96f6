window = { id = "win", class = "UISceneNode", scene = "hud_scene_xml", package = "default", scale = { 2, 0.5 },
    initialState = "onIdle", notSelecting = 0,
    states = { { id = "onIdle", propertyChanges = { { target = "win", property = "offset", value = { 3, 4 }, duration = 1 } } } },
    childs = {
        { id = "knob", class = "UISceneNode", scene = "@parent/panel/knob", scale = { 0, 0 } },
        { id = "group", class = "UIWidget",
          childs = { { id = "deep", class = "UISceneNode", scene = "@parent" } } },
        { id = "none", class = "UISceneNode", enabled = 0 } } }

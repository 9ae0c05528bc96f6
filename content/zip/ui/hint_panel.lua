-- The hint panel in the top-right corner: the hint button (x 1246..1356, y 10..90) with the
-- gauge under it, and the map button to its left (x 1136..1236). Their looks are the
-- scene's (a scene-node widget that takes no pointer); the two buttons over them take the
-- clicks, and the window's own area keeps the corner's clicks from the view under it.

local function fade(id, alpha, duration)
    return { target = id, property = "transparency", value = alpha, duration = duration }
end

local function looks(id)
    return {
        { id = "onIdle", propertyChanges = { fade(id, 1, 0.2) } },
        { id = "onHide", propertyChanges = { fade(id, 0, 0.25) } },
    }
end

local function button(id, x, width, command)
    return {
        id = id, class = "UIButton", position = { x, 10 }, customClientRect = { 0, 0, width, 80 },
        states = looks(id),
        events = { { element = id, slot = "clicked", command = command } },
    }
end

HintPanel = {
    id = "hint_panel_ui", class = "UIWidget", position = { 0, 0 }, modal = 0,
    customClientRect = { 1136, 6, 1360, 102 },
    states = looks("hint_panel_ui"),
    childs = {
        -- Its own looks, so that it comes back with the window after a hide.
        { id = "hint_scene", class = "UISceneNode", scene = "hint_panel_scene_xml", notSelecting = 1,
          states = looks("hint_scene") },
        button("hint_button", 1246, 110, "hintBtnClicked"),
        button("map_button", 1136, 100, "mapBtnClicked"),
    },
}

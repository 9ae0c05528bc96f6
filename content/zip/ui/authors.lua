-- The credits: their scrolling scene over the whole workspace and the Back button in the
-- bottom-right corner (centre 1261, 714), which leaves them; the window fades in and out.

local function looks(id)
    return {
        { id = "onIdle", propertyChanges = { { target = id, property = "transparency", value = 1, duration = 0.3 } } },
        { id = "onHide", propertyChanges = { { target = id, property = "transparency", value = 0, duration = 0.3 } } },
    }
end

authors_wnd = {
    id = "authors_wnd", class = "UIWidget", position = { 0, 0 }, customClientRect = { 0, 0, 1366, 768 },
    states = looks("authors_wnd"),
    childs = {
        { id = "authors_scene", class = "UISceneNode", scene = "authors_scene_xml", notSelecting = 1,
          states = looks("authors_scene") },
        { id = "btn_back", class = "UIWidget", instance = "#dialog_kit_ui:Button", position = { 1186, 690 },
          text = "#CREDITS_BACK" },
    },
    events = { { element = "btn_back", slot = "clicked", command = "changeState" } },
}

-- The profile dialog: the players' names in a list of seven rows of 32 on the scene's
-- field "scroll_area" (the ten players scroll), its scroll bar "progressbar" over the
-- scene's "scroll" (both placed by the code), and Create, Delete, OK and Exit along the
-- bottom (centres x 438, 598, 758 and 918 at y 514). It covers the workspace, so the menu
-- under it takes no clicks.

local function fade(id, alpha, duration)
    return { target = id, property = "transparency", value = alpha, duration = duration }
end

local function looks(id)
    return {
        { id = "onIdle", propertyChanges = { fade(id, 1, 0.2) } },
        { id = "onHide", propertyChanges = { fade(id, 0, 0.2) } },
    }
end

local function button(id, x, text, command)
    return {
        id = id, class = "UIWidget", instance = "#dialog_kit_ui:Button", position = { x, 490 }, text = text,
        events = { { element = id, slot = "clicked", command = command } },
    }
end

UserDialog = {
    id = "user_dialog", class = "UIWidget", position = { 0, 0 }, customClientRect = { 0, 0, 1366, 768 },
    states = looks("user_dialog"),
    childs = {
        { id = "scene", class = "UISceneNode", scene = "user_dialog_scene_xml", notSelecting = 1, states = looks("scene") },
        { id = "userList", class = "UIListView", position = { 403, 240 }, size = { 440, 224 }, lineHeight = 32,
          fontPreset = "font_presets_lua:profile_row", progressBar = "progressbar",
          selectionImagename = "demo_ui_sprites_lua", selectionTablename = "profile_row",
          states = looks("userList") },
        { id = "progressbar", class = "UIProgressBar", position = { 863, 240 }, customClientRect = { 0, 0, 24, 224 },
          orientation = 1, states = looks("progressbar") },
        button("btn_create", 363, "#PROFILE_CREATE", "userDialog_btnCreateClicked"),
        button("btn_delete", 523, "#PROFILE_DELETE", "userDialog_btnDeleteClicked"),
        button("btn_ok", 683, "#DIALOG_OK", "userDialog_btnOkClicked"),
        button("btn_exit", 843, "#PROFILE_EXIT", "userDialog_btnExitClicked"),
    },
}

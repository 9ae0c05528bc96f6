-- The main menu's two yes/no windows, one table each (the file is listed as
-- "confirm_exit_ui" and as "confirm_restart_ui"): the question in their scene's "text"
-- node, OK on the left and Cancel on the right.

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
        id = id, class = "UIButton", position = { x, 160 }, text = text, font = "ui_font_fnt",
        color = { 255, 255, 255, 255 }, states = looks(id),
        childs = { { id = id .. "_bg", class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = "button",
                     states = looks(id .. "_bg") } },
        events = { { element = id, slot = "clicked", command = command } },
    }
end

-- A 500 x 240 window in the middle of the workspace.
local function dialog(id, okCommand, cancelCommand)
    return {
        id = id, class = "UIWidget", position = { 433, 264 }, customClientRect = { 0, 0, 500, 240 },
        states = looks(id),
        childs = {
            { id = id .. "_bg", class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = "panel",
              size = { 500, 240 }, color = { 50, 40, 70, 245 }, states = looks(id .. "_bg") },
            { id = id .. "_scene", class = "UISceneNode", scene = "confirm_dialog_scene_xml", states = looks(id .. "_scene") },
            button(id .. "_ok", 60, "#UI_DEMO_OK", okCommand),
            button(id .. "_cancel", 280, "#MENU_CANCEL", cancelCommand),
        },
    }
end

ConfirmExitDialog = dialog("ConfirmExitDialog", "confirmExitDialog_btnOkClicked", "confirmExitDialog_btnCancelClicked")
ConfirmRestartDialog = dialog("ConfirmRestartDialog", "confirmRestartDialog_btnOkClicked",
                              "confirmRestartDialog_btnCancelClicked")

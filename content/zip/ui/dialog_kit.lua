-- The parts the main menu's small windows share, each taken as an instance
-- ("#dialog_kit_ui:TABLE") by a window that names its own commands and texts: a button
-- over its picture, a window with a text and OK, one with a text, OK and Cancel, and the
-- name entry's window. Every window covers the workspace, so the menu under it takes no
-- clicks while it is up; its panel and texts are its scene's.

local function fade(id, alpha, duration)
    return { target = id, property = "transparency", value = alpha, duration = duration }
end

local function looks(id)
    return {
        { id = "onIdle", propertyChanges = { fade(id, 1, 0.2) } },
        { id = "onHide", propertyChanges = { fade(id, 0, 0.2) } },
    }
end

-- A window over the whole workspace whose panel is the scene's.
local function window(id, scene, childs)
    local all = { { id = "scene", class = "UISceneNode", scene = scene, notSelecting = 1, states = looks("scene") } }
    for _, child in ipairs(childs) do all[#all + 1] = child end
    return {
        id = id, class = "UIWidget", position = { 0, 0 }, customClientRect = { 0, 0, 1366, 768 },
        states = looks(id), childs = all,
    }
end

-- A button of the kit at (x, y) with its caption; the window that takes the part
-- names its command.
local function button(id, x, y, text)
    return { id = id, class = "UIWidget", instance = "#dialog_kit_ui:Button", position = { x, y }, text = text }
end

-- 150 x 48, lit under the pointer and pushed in while pressed.
Button = {
    id = "button", class = "UIButton", font = "ui_font_fnt", color = { 255, 255, 255, 255 },
    childs = { { id = "button_bg", class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = "button",
                 size = { 150, 48 }, states = looks("button_bg") } },
    states = {
        { id = "onIdle", propertyChanges = { fade("button", 1, 0.2),
            { target = "button", property = "offset", value = { 0, 0 }, duration = 0.15 },
            { target = "button_bg", property = "color", value = { 255, 255, 255, 255 }, duration = 0.15 } } },
        { id = "onSelect", propertyChanges = { fade("button", 1, 0.2),
            { target = "button_bg", property = "color", value = { 255, 224, 160, 255 }, duration = 0.1 } } },
        { id = "onPress", propertyChanges = { fade("button", 1, 0.2),
            { target = "button", property = "offset", value = { 2, 2 }, duration = 0.05 },
            { target = "button_bg", property = "color", value = { 190, 150, 110, 255 }, duration = 0.05 } } },
        { id = "onHide", propertyChanges = { fade("button", 0, 0.2) } },
    },
}

-- A text and OK ("btn_ok", centre 683, 454).
Message = window("message", "message_dialog_scene_xml", { button("btn_ok", 608, 430, "#DIALOG_OK") })

-- A text, OK ("btn_ok", centre 578, 454) and Cancel ("btn_cancel", centre 788, 454).
YesNo = window("yes_no", "message_dialog_scene_xml", { button("btn_ok", 503, 430, "#DIALOG_OK"),
    button("btn_cancel", 713, 430, "#DIALOG_CANCEL") })

-- A caption, the name entry "textedit" (centred on the scene's "trigger" by the code),
-- OK ("btn_ok", centre 578, 464) and Close ("btn_close", centre 788, 464).
NameWindow = window("name_window", "profile_name_scene_xml", {
    { id = "textedit", class = "UITextEdit", position = { 683, 354 }, maxLength = 16,
      filterSpecialCharacters = 1, font = "ui_font_fnt", color = { 255, 255, 255, 255 }, halign = 1, valign = 1,
      states = looks("textedit") },
    button("btn_ok", 503, 440, "#DIALOG_OK"),
    button("btn_close", 713, 440, "#DIALOG_CLOSE"),
})

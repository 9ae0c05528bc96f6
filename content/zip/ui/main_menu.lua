-- The main menu's windows. "MainMenu": its title scene under Play, Options, Profile, the
-- toolkit showcase and Exit in one column in the middle of the screen; the marketing
-- widgets are here for the menu to hide, this game shows none of them. The two yes/no
-- windows "ConfirmExitDialog" and "ConfirmRestartDialog" (this file is listed as
-- "confirm_exit_ui" and "confirm_restart_ui" too): the question in their scene's "text"
-- node, OK on the left and Cancel on the right.

local function fade(id, alpha, duration)
    return { target = id, property = "transparency", value = alpha, duration = duration }
end

local function looks(id)
    return {
        { id = "onIdle", propertyChanges = { fade(id, 1, 0.25) } },
        { id = "onHide", propertyChanges = { fade(id, 0, 0.25) } },
    }
end

-- Lit under the pointer, pushed in while pressed.
local function buttonLooks(id)
    local bg = id .. "_bg"
    local function look(name, offset, color, duration)
        return { id = name, propertyChanges = {
            fade(id, 1, 0.2),
            { target = id, property = "offset", value = offset, duration = duration },
            { target = bg, property = "color", value = color, duration = duration },
        } }
    end
    return {
        look("onIdle", { 0, 0 }, { 255, 255, 255, 255 }, 0.15),
        look("onSelect", { 0, 0 }, { 255, 224, 160, 255 }, 0.1),
        look("onPress", { 2, 2 }, { 190, 150, 110, 255 }, 0.05),
        { id = "onHide", propertyChanges = { fade(id, 0, 0.25) } },
    }
end

-- A 160 x 48 button whose top left is (x, y).
local function button(id, x, y, text, command)
    return {
        id = id, class = "UIButton", position = { x, y },
        text = text, font = "ui_font_fnt", color = { 255, 255, 255, 255 },
        childs = { { id = id .. "_bg", class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = "button",
                     states = looks(id .. "_bg") } },
        states = buttonLooks(id),
        events = { { element = id, slot = "clicked", command = command } },
    }
end

-- The buttons stand 70 apart in a column whose middle is x 683.
local column = 603

MainMenu = {
    id = "main_menu", class = "UIWidget", position = { 0, 0 }, customClientRect = { 0, 0, 1366, 768 },
    states = looks("main_menu"),
    childs = {
        { id = "main_menu_scene", class = "UISceneNode", scene = "main_menu_scene_xml", states = looks("main_menu_scene") },
        button("PlayButton", column, 300, "#MENU_PLAY", "mainMenu_btnPlayClicked"),
        button("OptionsButton", column, 370, "#MENU_OPTIONS", "mainMenu_btnOptionsClicked"),
        button("ProfileButton", column, 440, "#MENU_PROFILE", "mainMenu_btnProfileClicked"),
        button("Toolkit", column, 510, "#MENU_TOOLKIT", "show:demo_window"),
        button("ExitButton", column, 580, "#MENU_EXIT", "mainMenu_btnExitClicked"),
        button("MoreGamesButton", 40, 700, "#MENU_MORE_GAMES", "mainMenu_btnMoreGamesClicked"),
        button("rateBtn", 220, 700, "#MENU_RATE", "ratePushed"),
        button("tellFriendsBtn", 400, 700, "#MENU_TELL_FRIENDS", "tellFriendsPushed"),
        button("subscribeBtn", 580, 700, "#MENU_SUBSCRIBE", "subscribePushed"),
        button("banner0", 1000, 40, "#MENU_BANNER", "banner0Pushed"),
        button("banner1", 1180, 40, "#MENU_BANNER", "banner1Pushed"),
    },
}

-- A 500 x 240 window in the middle of the workspace.
local function dialog(id, okCommand, cancelCommand)
    return {
        id = id, class = "UIWidget", position = { 433, 264 }, customClientRect = { 0, 0, 500, 240 },
        states = looks(id),
        childs = {
            { id = id .. "_bg", class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = "panel",
              size = { 500, 240 }, color = { 50, 40, 70, 245 }, states = looks(id .. "_bg") },
            { id = id .. "_scene", class = "UISceneNode", scene = "confirm_dialog_scene_xml", states = looks(id .. "_scene") },
            button(id .. "_ok", 60, 160, "#UI_DEMO_OK", okCommand),
            button(id .. "_cancel", 280, 160, "#MENU_CANCEL", cancelCommand),
        },
    }
end

ConfirmExitDialog = dialog("ConfirmExitDialog", "confirmExitDialog_btnOkClicked", "confirmExitDialog_btnCancelClicked")
ConfirmRestartDialog = dialog("ConfirmRestartDialog", "confirmRestartDialog_btnOkClicked",
                              "confirmRestartDialog_btnCancelClicked")

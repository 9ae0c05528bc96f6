-- The pause menu: a dark veil over the whole game with a panel in the middle holding
-- Resume (x 563..803, y 294..350), Options (y 374..430) and Main menu (y 454..510). The
-- veil is the window's own area, so the game under it takes no click while it is up.

local function fade(id, alpha, duration)
    return { target = id, property = "transparency", value = alpha, duration = duration }
end

local function looks(id)
    return {
        { id = "onIdle", propertyChanges = { fade(id, 1, 0.2) } },
        { id = "onHide", propertyChanges = { fade(id, 0, 0.2) } },
    }
end

-- Lit under the pointer, pushed in while pressed.
local function button(id, y, text, command)
    local bg = id .. "_bg"
    local function look(name, offset, color, duration)
        return { id = name, propertyChanges = {
            fade(id, 1, 0.2),
            { target = id, property = "offset", value = offset, duration = duration },
            { target = bg, property = "color", value = color, duration = duration },
        } }
    end
    return {
        id = id, class = "UIButton", position = { 80, y }, text = text, font = "ui_font_fnt",
        color = { 255, 255, 255, 255 },
        states = {
            look("onIdle", { 0, 0 }, { 200, 80, 60, 255 }, 0.15),
            look("onSelect", { 0, 0 }, { 240, 130, 80, 255 }, 0.1),
            look("onPress", { 2, 2 }, { 150, 60, 40, 255 }, 0.05),
            { id = "onHide", propertyChanges = { fade(id, 0, 0.2) } },
        },
        childs = { { id = bg, class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = "button",
                     size = { 240, 56 }, states = looks(bg) } },
        events = { { element = id, slot = "clicked", command = command } },
    }
end

InGameMenu = {
    id = "ingame_menu", class = "UIWidget", position = { 0, 0 }, customClientRect = { 0, 0, 1366, 768 },
    states = looks("ingame_menu"),
    childs = {
        { id = "menu_veil", class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = "panel",
          size = { 1366, 768 }, color = { 0, 0, 0, 160 }, states = looks("menu_veil") },
        { id = "menu_panel", class = "UIWidget", position = { 483, 224 }, customClientRect = { 0, 0, 400, 320 },
          states = looks("menu_panel"),
          childs = {
              { id = "menu_bg", class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = "panel",
                size = { 400, 320 }, color = { 40, 34, 60, 245 }, states = looks("menu_bg") },
              { id = "menu_title", class = "UILabel", position = { 0, 16 }, size = { 400, 40 },
                text = "#INGAME_MENU_TITLE", font = "ui_font_fnt", halign = 1, color = { 255, 220, 150, 255 },
                states = looks("menu_title") },
              button("resume_btn", 70, "#INGAME_MENU_RESUME", "hideWindow"),
              button("options_btn", 150, "#INGAME_MENU_OPTIONS", "showOptions"),
              button("main_menu_btn", 230, "#INGAME_MENU_MAIN_MENU", "exitGame"),
          } },
    },
}

-- The first window of the demo: a title and a text in the current language, pictures of
-- the demo atlas, an instance of the shared info panel and buttons whose clicks call
-- registered commands. Its "related" help window loads with it as a window of its own.

local function fade(id, alpha, duration)
    return { target = id, property = "transparency", value = alpha, duration = duration }
end

-- A widget that fades in and out.
local function looks(id)
    return {
        { id = "onIdle", propertyChanges = { fade(id, 1, 0.25) } },
        { id = "onHide", propertyChanges = { fade(id, 0, 0.25) } },
    }
end

-- A button over its picture `id .. "_bg"`: lit under the pointer, pushed in while pressed.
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

local function button(id, x, text, command)
    return {
        id = id, class = "UIButton", position = { x, 320 },
        text = text, font = "ui_font_fnt", color = { 255, 255, 255, 255 },
        childs = { { id = id .. "_bg", class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = "button",
                     states = looks(id .. "_bg") } },
        states = buttonLooks(id),
        events = { { element = id, slot = "clicked", command = command } },
    }
end

demo_window = {
    id = "demo_window", class = "UIWidget", position = { 383, 184 }, customClientRect = { 0, 0, 600, 400 },
    related = { { filename = "demo_help_ui", id = "demo_help" } },
    states = looks("demo_window"),
    childs = {
        { id = "background", class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = "panel",
          color = { 70, 80, 120, 235 }, states = looks("background") },
        { id = "title", class = "UILabel", position = { 0, 24 }, size = { 600, 40 }, text = "#UI_DEMO_TITLE",
          font = "ui_font_fnt", halign = 1, color = { 255, 208, 64, 255 }, states = looks("title") },
        { id = "body", class = "UILabel", position = { 40, 76 }, size = { 520, 80 }, text = "#UI_DEMO_BODY",
          font = "ui_font_fnt", wordWrap = 1, color = { 232, 232, 240, 255 }, states = looks("body") },
        { id = "emblem", class = "UISprite", position = { 40, 190 }, imagename = "demo_ui_sprites_lua",
          tablename = "emblem", states = looks("emblem") },
        { id = "info", class = "UIWidget", instance = "#demo_panel_ui:info_panel", position = { 300, 170 } },
        button("btn_start", 40, "#UI_DEMO_START", "setState:MainMenu"),
        button("btn_help", 220, "#UI_DEMO_HELP", "show:demo_help"),
        button("btn_close", 400, "#UI_DEMO_CLOSE", "hide:demo_window"),
    },
}

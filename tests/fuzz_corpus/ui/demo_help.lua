-- The demo's help window, loaded as the first window's "related" window and shown by its
-- help button. It is modal: while it is up the window below takes no input.

local function looks(id)
    return {
        { id = "onIdle", propertyChanges = { { target = id, property = "transparency", value = 1, duration = 0.2 } } },
        { id = "onHide", propertyChanges = { { target = id, property = "transparency", value = 0, duration = 0.2 } } },
    }
end

demo_help = {
    id = "demo_help", class = "UIWidget", position = { 533, 264 }, customClientRect = { 0, 0, 300, 240 },
    states = looks("demo_help"),
    childs = {
        { id = "help_bg", class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = "small_panel",
          size = { 300, 240 }, color = { 30, 30, 50, 245 }, states = looks("help_bg") },
        { id = "help_text", class = "UILabel", position = { 16, 16 }, size = { 268, 140 }, text = "#UI_DEMO_HELP_TEXT",
          font = "ui_font_fnt", wordWrap = 1, color = { 255, 255, 255, 255 }, states = looks("help_text") },
        { id = "help_ok", class = "UIButton", position = { 70, 176 }, text = "#UI_DEMO_OK", font = "ui_font_fnt",
          color = { 255, 255, 255, 255 }, states = looks("help_ok"),
          childs = { { id = "help_ok_bg", class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = "button",
                       states = looks("help_ok_bg") } },
          events = { { element = "help_ok", slot = "clicked", command = "hide:demo_help" } } },
    },
}

-- A panel that other windows take as an "instance": a picture with a line of text.

local function looks(id)
    return {
        { id = "onIdle", propertyChanges = { { target = id, property = "transparency", value = 1, duration = 0.25 } } },
        { id = "onHide", propertyChanges = { { target = id, property = "transparency", value = 0, duration = 0.25 } } },
    }
end

info_panel = {
    id = "info_panel", class = "UIWidget", notSelecting = 1,
    states = looks("info_panel"),
    childs = {
        { id = "info_bg", class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = "small_panel",
          color = { 40, 50, 80, 255 }, states = looks("info_bg") },
        { id = "info_text", class = "UILabel", position = { 12, 12 }, size = { 236, 96 }, text = "#UI_DEMO_PANEL",
          font = "ui_font_fnt", wordWrap = 1, color = { 200, 220, 255, 255 }, states = looks("info_text") },
    },
}

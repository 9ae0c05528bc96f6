-- The main menu's options window: the shared options panel, centred over a black quad
-- that dims the menu behind it. Its buttons call the "MMOptions" commands.

local function looks(id)
    return {
        { id = "onIdle", propertyChanges = { { target = id, property = "transparency", value = 1, duration = 0.2 } } },
        { id = "onHide", propertyChanges = { { target = id, property = "transparency", value = 0, duration = 0.2 } } },
    }
end

OptionsWindow = {
    id = "options_window", class = "UIWidget", customClientRect = { 0, 0, 1366, 768 },
    states = looks("options_window"),
    childs = {
        { id = "blackQuad", class = "UISprite", imagename = "options_sprites_lua", tablename = "white",
          size = { 1366, 768 }, color = { 0, 0, 0, 170 }, states = looks("blackQuad") },
        { id = "panel", class = "UIWidget", instance = "#options_parts_ui:options_panel", position = { 383, 144 },
          customClientRect = { 0, 0, 600, 480 } },
    },
    events = {
        { element = "btn_difficulty", slot = "clicked", command = "MMOptionsDiff" },
        { element = "btn_credits", slot = "clicked", command = "MMOptionsAuthors" },
        { element = "btn_close", slot = "clicked", command = "MMOptionsHide" },
    },
}

-- The window that shows an item the player has just taken: its picture, its name and a
-- button that sends it on to the inventory panel.

local function fade(id, alpha, duration)
    return { target = id, property = "transparency", value = alpha, duration = duration }
end

local function looks(id)
    return {
        { id = "onIdle", propertyChanges = { fade(id, 1, 0.2) } },
        { id = "onHide", propertyChanges = { fade(id, 0, 0.2) } },
    }
end

ItemAddedWindow = {
    id = "item_added_window_ui", class = "UIWidget", position = { 483, 234 }, customClientRect = { 0, 0, 400, 300 },
    states = looks("item_added_window_ui"),
    childs = {
        { id = "item_bg", class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = "panel",
          size = { 400, 300 }, color = { 60, 50, 40, 240 }, states = looks("item_bg") },
        -- The item's picture is centred on this point.
        { id = "image", class = "UISprite", position = { 200, 120 }, states = looks("image") },
        { id = "itemName", class = "UILabel", position = { 0, 190 }, size = { 400, 36 }, text = "",
          font = "ui_font_fnt", halign = 1, color = { 255, 220, 150, 255 }, states = looks("itemName") },
        { id = "close_btn", class = "UIButton", position = { 120, 240 }, text = "#UI_DEMO_OK", font = "ui_font_fnt",
          color = { 255, 255, 255, 255 }, states = looks("close_btn"),
          childs = { { id = "close_btn_bg", class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = "button",
                       states = looks("close_btn_bg") } },
          events = { { element = "close_btn", slot = "clicked", command = "closeItemAddedWindow" } } },
    },
}

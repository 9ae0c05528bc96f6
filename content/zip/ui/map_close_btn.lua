-- The locations map's close button at the map's top right (x 1040..1100, y 20..80), clear
-- of the hint panel's corner: a red face with a cross.

local function fade(id, alpha, duration)
    return { target = id, property = "transparency", value = alpha, duration = duration }
end

local function looks(id)
    return {
        { id = "onIdle", propertyChanges = { fade(id, 1, 0.2) } },
        { id = "onHide", propertyChanges = { fade(id, 0, 0.2) } },
    }
end

MapCloseBtn = {
    id = "map_close_btn_ui", class = "UIButton", position = { 1040, 20 }, customClientRect = { 0, 0, 60, 60 },
    text = "X", font = "ui_font_fnt", color = { 255, 240, 220, 255 },
    states = looks("map_close_btn_ui"),
    childs = {
        { id = "map_close_bg", class = "UISprite", imagename = "map_sprites_lua", tablename = "map_close",
          color = { 170, 50, 40, 255 }, states = looks("map_close_bg") },
    },
    events = { { element = "map_close_btn_ui", slot = "clicked", command = "mapCloseBtnPressed" } },
}

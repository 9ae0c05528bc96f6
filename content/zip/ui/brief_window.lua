-- A minigame's briefing in a window of its own, opened by the inventory panel's button and
-- closed by its own: 600 x 300 in the middle of the screen (x 383..983, y 234..534), its
-- close button at x 613..753, y 464..512.

local function fade(id, alpha, duration)
    return { target = id, property = "transparency", value = alpha, duration = duration }
end

local function looks(id)
    return {
        { id = "onIdle", propertyChanges = { fade(id, 1, 0.2) } },
        { id = "onHide", propertyChanges = { fade(id, 0, 0.2) } },
    }
end

BriefWindow = {
    id = "brief_window_ui", class = "UIWidget", position = { 383, 234 }, customClientRect = { 0, 0, 600, 300 },
    modal = 1, states = looks("brief_window_ui"),
    childs = {
        { id = "brief_window_bg", class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = "panel",
          size = { 600, 300 }, color = { 60, 50, 40, 240 }, states = looks("brief_window_bg") },
        { id = "brief_window_text", class = "UILabel", position = { 30, 30 }, size = { 540, 190 }, text = "",
          font = "ui_font_fnt", wordWrap = 1, color = { 255, 220, 150, 255 }, states = looks("brief_window_text") },
        { id = "brief_close_btn", class = "UIButton", position = { 230, 230 }, size = { 140, 48 },
          customClientRect = { 0, 0, 140, 48 }, text = "#UI_BRIEF_CLOSE", font = "ui_font_fnt",
          color = { 255, 255, 255, 255 }, states = looks("brief_close_btn"),
          childs = { { id = "brief_close_btn_bg", class = "UISprite", imagename = "demo_ui_sprites_lua",
                       tablename = "button", size = { 140, 48 }, states = looks("brief_close_btn_bg") } },
          events = { { element = "brief_close_btn", slot = "clicked", command = "closeBriefWindow" } } },
    },
}

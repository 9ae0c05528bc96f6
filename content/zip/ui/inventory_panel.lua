-- The inventory panel: a band along the bottom of the screen (x 220..1146, y 648..768 when
-- shown) with a horizontal strip of twelve item slots between two page buttons. The
-- objects list fills the slots; "inventory_panel_config_xml" slides the band. In a
-- hidden-object scene the band lists the things still to find instead, and in a minigame
-- it shows the briefing; those two contents stay hidden until their behaviour shows them.

local kSlots = 12
local kDistance = 70

local function fade(id, alpha, duration)
    return { target = id, property = "transparency", value = alpha, duration = duration }
end

local function looks(id)
    return {
        { id = "onIdle", propertyChanges = { fade(id, 1, 0.2) } },
        { id = "onHide", propertyChanges = { fade(id, 0, 0.2) } },
    }
end

-- Every widget has its own idle and hide looks, or it would stay hidden when the panel shows.
local function sprite(id, table, x, y, color, extra)
    local widget = { id = id, class = "UISprite", position = { x, y }, imagename = "inventory_panel_sprites_lua",
                     tablename = table, color = color, notSelecting = 1, states = looks(id) }
    for key, value in pairs(extra or {}) do widget[key] = value end
    return widget
end

-- One slot: the item's plate, its picture (drawn at half size), the group count, the
-- caption on its strip and the selection frame.
local function slot(index)
    return {
        id = "slot" .. index, class = "UIWidget", position = { (index - 1) * kDistance, 0 },
        customClientRect = { 3, 14, 67, 78 }, enableCustomContentRect = 1,
        states = looks("slot" .. index),
        childs = {
            sprite("selection", "selection", 1, 12, { 255, 224, 120, 255 }),
            sprite("itemBk", "item_back", 3, 14, { 60, 60, 90, 255 }),
            { id = "sprite", class = "UISprite", position = { 3, 14 }, size = { 64, 64 }, scale = { 0.5, 0.5 },
              notSelecting = 1, states = looks("sprite") },
            { id = "count", class = "UILabel", position = { 35, 60 }, size = { 32, 16 }, font = "ui_font_fnt",
              halign = 2, color = { 255, 255, 255, 255 }, states = looks("count") },
            sprite("captionBk", "caption_back", 7, 84, { 20, 20, 30, 200 }),
            { id = "caption", class = "UILabel", position = { 0, 86 }, size = { kDistance, 18 },
              font = "ui_font_fnt", halign = 1, color = { 240, 230, 200, 255 }, states = looks("caption") },
        },
    }
end

local function pageButton(holder, x)
    return {
        id = holder, class = "UIWidget", position = { x, 30 }, states = looks(holder),
        childs = {
            { id = "btn", class = "UIButton", size = { 36, 60 }, customClientRect = { 0, 0, 36, 60 },
              states = looks("btn"),
              childs = { sprite("btn_bg", "page_button", 0, 0, { 200, 160, 90, 255 }) } },
        },
    }
end

local slots = {}
for i = 1, kSlots do slots[i] = slot(i) end

-- The hidden-object list: how many are left at the left, then four lines of 190 units.
local kLineWidth = 190
local function line(index)
    local id = "item_" .. index
    return {
        id = id, class = "UIWidget", position = { 150 + index * kLineWidth, 0 }, states = looks(id),
        childs = {
            { id = "text", class = "UILabel", position = { 0, 40 }, size = { kLineWidth, 40 }, font = "ui_font_fnt",
              halign = 1, valign = 1, color = { 240, 230, 200, 255 }, states = looks("text") },
        },
    }
end
local lines = {
    { id = "Count", class = "UILabel", position = { 16, 40 }, size = { 130, 40 }, font = "ui_font_fnt",
      valign = 1, color = { 255, 220, 150, 255 }, states = looks("Count") },
}
for i = 0, 3 do lines[#lines + 1] = line(i) end

-- The minigame's briefing across the band, and the button that opens it in its own window.
local briefing = {
    { id = "brief_text", class = "UILabel", position = { 24, 10 }, size = { 720, 100 }, font = "ui_font_fnt",
      valign = 1, wordWrap = 1, color = { 240, 230, 200, 255 }, states = looks("brief_text") },
    { id = "brief_btn", class = "UIButton", position = { 760, 36 }, size = { 140, 48 }, customClientRect = { 0, 0, 140, 48 },
      text = "#UI_BRIEF_MORE", font = "ui_font_fnt", color = { 255, 255, 255, 255 }, states = looks("brief_btn"),
      childs = { sprite("brief_btn_bg", "page_button", 0, 0, { 200, 160, 90, 255 }, { size = { 140, 48 } }) },
      events = { { element = "brief_btn", slot = "clicked", command = "showBriefWindow" } } },
}

InventoryPanel = {
    -- Not modal, so the HUD under it keeps its buttons.
    id = "inventory_panel", class = "UIWidget", position = { 220, 648 }, modal = 0,
    customClientRect = { 0, 0, 926, 120 },
    states = looks("inventory_panel"),
    childs = {
        -- The panel's area: selectable, so that the pointer over it counts.
        sprite("back", "panel_back", 0, 0, { 50, 45, 70, 230 }, { notSelecting = 0 }),
        {
            id = "objects", class = "UIWidget", states = looks("objects"),
            childs = {
                { id = "scene_part", class = "UIWidget", states = looks("scene_part"),
                  childs = { pageButton("left_btn", 4), pageButton("right_btn", 886) } },
                { id = "scroll", class = "UIScrollArea", position = { 44, 0 }, size = { kSlots * kDistance, 120 },
                  orientation = "hor", kinetic = 1, kineticSpeed = 8000, states = looks("scroll"), childs = slots },
            },
        },
        { id = "hos_element", class = "UIWidget", states = looks("hos_element"), childs = lines },
        { id = "brief_element", class = "UIWidget", states = looks("brief_element"), childs = briefing },
    },
}

-- The first window of the demo, the toolkit's showcase: a title and a text in the current
-- language, pictures of the demo atlas, an instance of the shared info panel, a scene-node
-- widget and a particle effect, and buttons whose clicks call registered commands. Its
-- "related" windows load with it as windows of their own: the help, the settings (a text
-- edit, a check box and a list view) and the lists (scene lists that scroll as a strip
-- and by pages). The game (demo_windows.cpp) registers "demoNameEntered" and fills the
-- list view's rows.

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

local function button(id, x, text, command, y)
    return {
        id = id, class = "UIButton", position = { x, y or 320 },
        text = text, font = "ui_font_fnt", color = { 255, 255, 255, 255 },
        childs = { { id = id .. "_bg", class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = "button",
                     states = looks(id .. "_bg") } },
        states = buttonLooks(id),
        events = { { element = id, slot = "clicked", command = command } },
    }
end

-- A picture of the demo atlas at a place, of a size and tint.
local function picture(id, table, x, y, w, h, color)
    return { id = id, class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = table,
             position = { x, y }, size = { w, h }, color = color, states = looks(id) }
end

local function label(id, text, x, y, w, h, color, halign)
    return { id = id, class = "UILabel", position = { x, y }, size = { w, h }, text = text, font = "ui_font_fnt",
             halign = halign or 0, valign = 1, color = color or { 232, 232, 240, 255 }, states = looks(id) }
end

-- A modal window over the first: a dark panel with its title along the top, then childs.
local function dialog(id, title, x, y, w, h, childs)
    local all = { picture(id .. "_bg", "small_panel", 0, 0, w, h, { 30, 40, 60, 245 }),
                  label(id .. "_title", title, 0, 12, w, 40, { 255, 208, 64, 255 }, 1) }
    for i = 1, #childs do all[#all + 1] = childs[i] end
    return { id = id, class = "UIWidget", position = { x, y }, customClientRect = { 0, 0, w, h },
             states = looks(id), childs = all }
end

demo_window = {
    id = "demo_window", class = "UIWidget", position = { 383, 184 }, customClientRect = { 0, 0, 600, 470 },
    related = { { filename = "demo_help_ui", id = "demo_help" }, { filename = "demo_window_ui", id = "demo_settings" },
                { filename = "demo_window_ui", id = "demo_lists" } },
    states = looks("demo_window"),
    childs = {
        { id = "background", class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = "panel",
          size = { 600, 470 }, color = { 70, 80, 120, 235 }, states = looks("background") },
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
        button("btn_settings", 40, "#UI_DEMO_SETTINGS", "show:demo_settings", 396),
        button("btn_lists", 220, "#UI_DEMO_LISTS", "show:demo_lists", 396),
        -- A scene of its own that breathes, and the room's yellow sparks beside it.
        { id = "badge", class = "UISceneNode", scene = "demo_badge_xml", position = { 420, 396 }, states = looks("badge") },
        { id = "sparks", class = "UIParticleFX", filename = "room_glow_xml", position = { 530, 420 },
          states = looks("sparks") },
    },
}

-- The settings: a name typed into a text edit (Return greets its owner below it), a
-- check box whose tick shows while it is on and a list view of twelve rows, one of them
-- marked by the selection bar. Modal, like the help.
demo_settings = dialog("demo_settings", "#UI_DEMO_SETTINGS", 433, 134, 500, 500, {
        label("name_label", "#UI_DEMO_NAME", 30, 64, 140, 40),
        picture("name_box", "small_panel", 180, 64, 220, 40, { 20, 20, 30, 255 }),
        -- The caption's box is where the edit stands; the text is centred in it.
        { id = "name_edit", class = "UITextEdit", position = { 180, 64 }, size = { 220, 40 }, maxLength = 10,
          filterSpecialCharacters = 1, font = "ui_font_fnt", halign = 1, valign = 1, text = "",
          color = { 255, 255, 255, 255 }, states = looks("name_edit"),
          events = { { element = "name_edit", slot = "textEntered", command = "demoNameEntered" } } },
        label("greeting", "", 30, 112, 440, 40, { 255, 208, 64, 255 }, 1),
        { id = "sound_box", class = "UICheckBox", position = { 30, 164 }, customClientRect = { 0, 0, 260, 32 },
          thumb = "sound_tick", text = "#UI_DEMO_SOUND", font = "ui_font_fnt", halign = 0, size = { 220, 32 },
          color = { 232, 232, 240, 255 }, states = looks("sound_box"),
          childs = { picture("sound_frame", "small_panel", 228, 0, 32, 32, { 200, 200, 210, 255 }),
                     picture("sound_tick", "button", 234, 6, 20, 20) } },
        picture("list_bg", "small_panel", 30, 212, 440, 196, { 20, 20, 30, 255 }),
        { id = "month_list", class = "UIListView", position = { 30, 212 }, size = { 440, 196 }, lineHeight = 28,
          fontPreset = "font_presets_lua:list_row", selectionImagename = "demo_ui_sprites_lua",
          selectionTablename = "list_selection", states = looks("month_list") },
        button("settings_ok", 170, "#UI_DEMO_OK", "hide:demo_settings", 432),
})

-- The lists: ten cards on a strip that is dragged and flicked, and eight on a book that
-- turns two to a page by its buttons or a drag. Modal: a scene list takes the pointer only
-- while its window is the top one.
local function cards(scene, prefix, count)
    local items = {}
    for i = 1, count do items[i] = { scene = scene, id = prefix .. i } end
    return items
end

demo_lists = dialog("demo_lists", "#UI_DEMO_LISTS", 183, 134, 1000, 500, {
        label("strip_label", "#UI_DEMO_STRIP", 100, 56, 800, 40),
        { id = "strip_list", class = "UISceneList", scene = "demo_strip_list_xml", type = "strip", scrolling = 3,
          orient = "hor", position = { 100, 100 }, states = looks("strip_list"),
          items = cards("demo_strip_card_xml", "strip_card_", 10) },
        label("book_label", "#UI_DEMO_BOOK", 100, 220, 800, 40),
        { id = "book_list", class = "UISceneList", scene = "demo_book_list_xml", type = "book", scrolling = 3,
          orient = "hor", position = { 350, 270 }, states = looks("book_list"),
          items = cards("demo_book_card_xml", "book_card_", 8) },
        button("lists_ok", 420, "#UI_DEMO_OK", "hide:demo_lists", 420),
})

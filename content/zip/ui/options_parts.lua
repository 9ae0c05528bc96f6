-- What the options windows and the difficulty windows share: each window's script is a
-- small table that instances one of these panels and names the commands of its buttons
-- (their names carry the window's prefix). The panels are laid out from their corner,
-- where their scene stands, so the scene's nodes and the widgets agree.

local function fade(id, alpha, duration)
    return { target = id, property = "transparency", value = alpha, duration = duration }
end

local function looks(id)
    return {
        { id = "onIdle", propertyChanges = { fade(id, 1, 0.2) } },
        { id = "onHide", propertyChanges = { fade(id, 0, 0.2) } },
    }
end

local function white(id, position, size, color)
    return { id = id, class = "UISprite", imagename = "options_sprites_lua", tablename = "white",
             position = position, size = size, color = color, states = looks(id) }
end

local function label(id, position, size, text, halign)
    return { id = id, class = "UILabel", position = position, size = size, text = text, font = "ui_font_fnt",
             halign = halign or 0, valign = 1, color = { 240, 236, 224, 255 }, states = looks(id) }
end

-- A button of 180 x 48 over its tinted cell: lit under the pointer, pushed in while pressed.
local function button(id, x, y, text)
    local bg = id .. "_bg"
    local function look(name, offset, color, duration)
        return { id = name, propertyChanges = {
            fade(id, 1, 0.2),
            { target = id, property = "offset", value = offset, duration = duration },
            { target = bg, property = "color", value = color, duration = duration },
        } }
    end
    return {
        id = id, class = "UIButton", position = { x, y }, customClientRect = { 0, 0, 180, 48 },
        text = text, font = "ui_font_fnt", color = { 255, 255, 255, 255 },
        childs = { white(bg, { 0, 0 }, { 180, 48 }, { 150, 70, 50, 255 }) },
        states = {
            look("onIdle", { 0, 0 }, { 150, 70, 50, 255 }, 0.15),
            look("onSelect", { 0, 0 }, { 200, 110, 70, 255 }, 0.1),
            look("onPress", { 2, 2 }, { 110, 50, 35, 255 }, 0.05),
            { id = "onHide", propertyChanges = { fade(id, 0, 0.2) } },
        },
    }
end

-- A check box "btn" at its row's corner, 40 x 40 unless a width and height are given (a
-- difficulty row is a box as wide as the row, so its caption is clicked too); the tick
-- shows while it is checked.
local function checkBox(width, height)
    local size = { width or 40, height or 40 }
    return { id = "btn", class = "UICheckBox", thumb = "tick", customClientRect = { 0, 0, size[1], size[2] },
             states = looks("btn"),
             childs = {
                 -- Clear: it only gives the box its size, which the difficulty rows click by.
                 { id = "area", class = "UISprite", imagename = "options_sprites_lua", tablename = "white",
                   size = size, color = { 0, 0, 0, 0 } },
                 white("tick", { 8, 8 }, { 24, 24 }, { 255, 210, 80, 255 }),
             } }
end

-- A volume slider: 320 units of track under a thumb the player drags.
local function volumeBar(id, y)
    return {
        id = id, class = "UIProgressBar", position = { 240, y }, customClientRect = { 0, 0, 320, 32 },
        bar = "fill", thumb = "knob", orientation = 0, states = looks(id),
        childs = {
            white("fill", { 0, 10 }, { 320, 12 }, { 90, 170, 230, 255 }),
            white("knob", { 0, 0 }, { 20, 32 }, { 250, 245, 235, 255 }),
        },
    }
end

-- A row of the options panel: the box over its dark square.
local function checkRow(id, y)
    return { id = id, class = "UIWidget", position = { 240, y }, customClientRect = { 0, 0, 40, 40 },
             states = looks(id), childs = { white(id .. "_bg", { 0, 0 }, { 40, 40 }, { 20, 22, 36, 255 }), checkBox() } }
end

-- 600 x 480: title, three sliders, two boxes, and Difficulty, Credits and Close along
-- the bottom.
options_panel = {
    id = "options_panel", class = "UIWidget", customClientRect = { 0, 0, 600, 480 },
    states = looks("options_panel"),
    childs = {
        { id = "options_scene", class = "UISceneNode", scene = "options_scene_xml", states = looks("options_scene") },
        label("title", { 0, 20 }, { 600, 44 }, "#OPTIONS_TITLE", 1),
        label("music_caption", { 30, 84 }, { 200, 44 }, "#OPTIONS_MUSIC"),
        volumeBar("musicProgressBar", 90),
        label("sounds_caption", { 30, 144 }, { 200, 44 }, "#OPTIONS_SOUNDS"),
        volumeBar("soundsProgressBar", 150),
        label("ambient_caption", { 30, 204 }, { 200, 44 }, "#OPTIONS_AMBIENT"),
        volumeBar("ambientProgressBar", 210),
        label("fullscreen_caption", { 30, 268 }, { 200, 44 }, "#OPTIONS_FULLSCREEN"),
        checkRow("fullscreen_checkbox", 270),
        label("system_cursor_caption", { 30, 328 }, { 200, 44 }, "#OPTIONS_SYSTEM_CURSOR"),
        checkRow("system_cursor_checkbox", 330),
        button("btn_difficulty", 20, 400, "#OPTIONS_DIFFICULTY"),
        button("btn_credits", 210, 400, "#OPTIONS_CREDITS"),
        button("btn_close", 400, 400, "#OPTIONS_CLOSE"),
    },
}

-- A row of the difficulty panel: a widget of the panel's scene node (the window finds
-- the row's place from it) holding the box and the caption.
local function difficultyRow(id, node, y, text)
    return { id = id, class = "UISceneNode", scene = "@parent/root_group/" .. node, position = { 60, y },
             states = looks(id), childs = { checkBox(360, 50), label(id .. "_caption", { 56, 0 }, { 290, 40 }, text) } }
end

-- 480 x 320: title, the casual and hard rows, OK and Cancel.
difficulty_panel = {
    id = "difficulty_panel", class = "UIWidget", customClientRect = { 0, 0, 480, 320 },
    states = looks("difficulty_panel"),
    childs = {
        { id = "difficulty_scene", class = "UISceneNode", scene = "difficulty_scene_xml",
          states = looks("difficulty_scene"), childs = {
              difficultyRow("casual_checkbox", "casual", 90, "#DIFFICULTY_CASUAL"),
              difficultyRow("hard_checkbox", "hard", 160, "#DIFFICULTY_HARD"),
          } },
        label("title", { 0, 24 }, { 480, 44 }, "#DIFFICULTY_TITLE", 1),
        button("btn_ok", 60, 250, "#DIFFICULTY_OK"),
        button("btn_cancel", 260, 250, "#DIFFICULTY_CANCEL"),
    },
}

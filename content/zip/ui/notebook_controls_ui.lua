-- The notebook's arrows, drawn over the book by the notebook itself: the previous spread at
-- the left (x 120..180, y 360..420), the next one at the right (x 1186..1246).

local function fade(id, alpha, duration)
    return { target = id, property = "transparency", value = alpha, duration = duration }
end

local function looks(id)
    return {
        { id = "onIdle", propertyChanges = { fade(id, 1, 0.2) } },
        { id = "onHide", propertyChanges = { fade(id, 0, 0.2) } },
    }
end

-- Lit under the pointer, pushed in while pressed.
local function arrowLooks(id)
    local bg = id .. "_bg"
    local function look(name, offset, color)
        return { id = name, propertyChanges = {
            fade(id, 1, 0.15),
            { target = id, property = "offset", value = offset, duration = 0.1 },
            { target = bg, property = "color", value = color, duration = 0.1 },
        } }
    end
    return {
        look("onIdle", { 0, 0 }, { 255, 255, 255, 255 }),
        look("onSelect", { 0, 0 }, { 255, 236, 190, 255 }),
        look("onPress", { 2, 2 }, { 200, 170, 120, 255 }),
        { id = "onHide", propertyChanges = { fade(id, 0, 0.2) } },
    }
end

local function arrow(id, x, picture, command)
    local bg = id .. "_bg"
    return {
        id = id, class = "UIButton", position = { x, 360 }, customClientRect = { 0, 0, 60, 60 },
        childs = { { id = bg, class = "UISprite", imagename = "notebook_sprites_lua", tablename = picture,
                     states = looks(bg) } },
        states = arrowLooks(id),
        events = { { element = id, slot = "clicked", command = command } },
    }
end

NotebookControls = {
    id = "notebook_controls_ui", class = "UIWidget", position = { 0, 0 }, modal = 0,
    states = looks("notebook_controls_ui"),
    childs = {
        arrow("notebookLeft", 120, "notebook_arrow_left", "notebookListLeft"),
        arrow("notebookRight", 1186, "notebook_arrow_right", "notebookListRight"),
    },
}

-- The notebook's book over the whole workspace: a leather cover with the section "journal"
-- on it, whose two pages (460 x 500 each, the left one at x 203..663, the right one at
-- x 703..1163, both at y 120..620) hold the page windows the notebook makes, each a child of
-- its side's pages widget; the page numbers stand under them. The paper lies under the
-- section's cover until the section is opened. The window takes the pointer over the book
-- but leaves the HUD's band below y 648 to the HUD, whose book button closes it.
-- The page windows' own tables, "NotebookPageLeft" and "NotebookPageRight", are the
-- notebook's page tables; the records are drawn over them by the notebook itself. The
-- notebook's arrows ("NotebookControls", logical name "notebook_controls_ui") are a window
-- of their own.

local function fade(id, alpha, duration)
    return { target = id, property = "transparency", value = alpha, duration = duration }
end

-- Each widget has its own looks, so that it comes back with the window after a hide.
local function looks(id)
    return {
        { id = "onIdle", propertyChanges = { fade(id, 1, 0.3) } },
        { id = "onHide", propertyChanges = { fade(id, 0, 0.25) } },
    }
end

local function picture(id, table, x, y, color)
    return { id = id, class = "UISprite", position = { x, y }, imagename = "notebook_sprites_lua", tablename = table,
             color = color, states = looks(id) }
end

local function pageLabel(id, x)
    return { id = id, class = "UILabel", position = { x, 624 }, size = { 460, 24 }, text = "", font = "ui_font_fnt",
             halign = 1, color = { 240, 220, 170, 255 }, states = looks(id) }
end

local function page(id, x)
    return { id = id, class = "UIWidget", position = { x, 120 }, customClientRect = { 0, 0, 460, 500 },
             states = looks(id) }
end

local PARCHMENT = { 250, 240, 210, 255 }
local COVER = { 120, 60, 30, 255 }

Notebook = {
    id = "notebook_ui", class = "UIWidget", position = { 0, 0 }, modal = 0,
    customClientRect = { 0, 0, 1366, 648 },
    states = looks("notebook_ui"),
    childs = {
        picture("notebook_bg", "book_cover", 0, 0, { 90, 46, 24, 255 }),
        { id = "journal_element", class = "UIWidget", position = { 0, 0 }, states = looks("journal_element"),
          childs = {
              -- The open book's paper under the two pages, the cover over it while the
              -- section is closed, and the containers of the page windows over both.
              picture("journal_left_paper", "book_page", 203, 120, PARCHMENT),
              picture("journal_right_paper", "book_page", 703, 120, PARCHMENT),
              { id = "journal_cover", class = "UIWidget", position = { 0, 0 }, states = looks("journal_cover"),
                childs = { picture("journal_cover_left", "book_page", 203, 120, COVER),
                           picture("journal_cover_right", "book_page", 703, 120, COVER) } },
              { id = "journal_left_pages", class = "UIWidget", position = { 0, 0 },
                states = looks("journal_left_pages") },
              { id = "journal_right_pages", class = "UIWidget", position = { 0, 0 },
                states = looks("journal_right_pages") },
              -- The section's ribbon above the right page.
              { id = "journal_tab", class = "UIButton", position = { 1063, 40 }, customClientRect = { 0, 0, 80, 80 },
                states = looks("journal_tab"),
                childs = { picture("journal_tab_bg", "book_tab", 0, 0, { 160, 40, 40, 255 }) } },
          } },
        pageLabel("left_page_label", 203),
        pageLabel("right_page_label", 703),
    },
}

NotebookPageLeft = page("notebook_page_left", 203)
NotebookPageRight = page("notebook_page_right", 703)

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

-- The arrows, drawn over the book by the notebook itself: the previous spread at the left
-- (x 120..180, y 360..420), the next one at the right (x 1186..1246).
NotebookControls = {
    id = "notebook_controls_ui", class = "UIWidget", position = { 0, 0 }, modal = 0,
    states = looks("notebook_controls_ui"),
    childs = {
        arrow("notebookLeft", 120, "notebook_arrow_left", "notebookListLeft"),
        arrow("notebookRight", 1186, "notebook_arrow_right", "notebookListRight"),
    },
}

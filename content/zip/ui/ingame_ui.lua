-- The HUD over the game's views: the way back at the bottom left and the menu at the
-- bottom right. The window itself has no area of its own, so only its buttons take the
-- pointer; between them the book and casket buttons of its scene (a scene-node widget
-- that takes no pointer) stand along the bottom.

local function fade(id, alpha, duration)
    return { target = id, property = "transparency", value = alpha, duration = duration }
end

-- Lit under the pointer, pushed in while pressed.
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

local function button(id, x, picture, command)
    local bg = id .. "_bg"
    return {
        id = id, class = "UIButton", position = { x, 658 },
        -- Its own look, so that it comes back with the window after a hide.
        childs = { { id = bg, class = "UISprite", imagename = "demo_ui_sprites_lua", tablename = picture,
                     states = { { id = "onIdle", propertyChanges = { fade(bg, 1, 0.2) } },
                                { id = "onHide", propertyChanges = { fade(bg, 0, 0.25) } } } } },
        states = buttonLooks(id),
        events = { { element = id, slot = "clicked", command = command } },
    }
end

InGame = {
    -- Not modal: the views under it take the pointer wherever no button is.
    id = "ingame_ui", class = "UIWidget", position = { 0, 0 }, modal = 0,
    states = {
        { id = "onIdle", propertyChanges = { fade("ingame_ui", 1, 0.25) } },
        { id = "onHide", propertyChanges = { fade("ingame_ui", 0, 0.25) } },
    },
    childs = {
        -- Its own looks, so that the book and the casket come back with the window after a hide.
        { id = "hud_scene", class = "UISceneNode", scene = "ingame_ui_scene_xml", notSelecting = 1,
          states = {
              { id = "onIdle", propertyChanges = { fade("hud_scene", 1, 0.25) } },
              { id = "onHide", propertyChanges = { fade("hud_scene", 0, 0.25) } },
          } },
        button("back_btn", 10, "hud_back", "goBackwardButtonClicked"),
        button("menu_btn", 1256, "hud_menu", "menuClicked"),
        -- A ring over the book node, which shows through it; shown once the story has given
        -- the book.
        button("book_btn", 120, "hud_book_ring", "notebookPushed"),
        -- Over the casket node; shown once the story has shown the casket.
        button("casket_btn", 1160, "hud_casket", "casketClicked"),
    },
}

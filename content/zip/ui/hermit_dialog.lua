-- The hermit's dialog window (the view "hermit"): its Next and Skip buttons, which the
-- dialog binds to its own stages when the view is shown, on the right of the screen, clear
-- of the lines it shows, the lantern and the bottom band.

local function button(id, y, text)
    return { id = id, class = "UIButton", position = { 1180, y }, text = text, font = "ui_font_fnt",
             color = { 255, 255, 255, 255 },
             childs = { { id = id .. "_bg", class = "UISprite", imagename = "demo_ui_sprites_lua",
                          tablename = "button" } } }
end

HermitDialog = {
    id = "hermit_dialog_ui", class = "UIWidget", position = { 0, 0 }, customClientRect = { 0, 0, 1366, 768 },
    childs = {
        button("next_btn", 450, "#DIALOG_NEXT"),
        button("skip_btn", 520, "#DIALOG_SKIP"),
    },
}

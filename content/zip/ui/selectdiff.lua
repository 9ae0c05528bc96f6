-- The main menu's difficulty window, before a new game: the shared difficulty panel, centred. Its
-- buttons call the "MMDiff" commands.
selectdif_window = {
    id = "selectdiff_window", class = "UIWidget", instance = "#options_parts_ui:difficulty_panel",
    position = { 443, 224 }, customClientRect = { 0, 0, 480, 320 },
    events = {
        { element = "btn_ok", slot = "clicked", command = "MMDiffOK" },
        { element = "btn_cancel", slot = "clicked", command = "MMDiffHide" },
    },
}

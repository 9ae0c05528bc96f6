-- The difficulty window of the in-game options: the shared difficulty panel, centred. Its
-- buttons call the "IGDiff" commands.
selectdif_window = {
    id = "ingame_diff_window", class = "UIWidget", instance = "#options_parts_ui:difficulty_panel",
    position = { 443, 224 }, customClientRect = { 0, 0, 480, 320 },
    events = {
        { element = "btn_ok", slot = "clicked", command = "IGDiffOK" },
        { element = "btn_cancel", slot = "clicked", command = "IGDiffHide" },
    },
}

-- The difficulty window of the main menu's options: the shared difficulty panel, centred. Its
-- buttons call the "OPDiff" commands.
selectdif_window = {
    id = "options_diff_window", class = "UIWidget", instance = "#options_parts_ui:difficulty_panel",
    position = { 443, 224 }, customClientRect = { 0, 0, 480, 320 },
    events = {
        { element = "btn_ok", slot = "clicked", command = "OPDiffOK" },
        { element = "btn_cancel", slot = "clicked", command = "OPDiffHide" },
    },
}

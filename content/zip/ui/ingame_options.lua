-- The in-game options window: the shared options panel, centred over the game. Its
-- buttons call the "IGOptions" commands.
OptionsWindow = {
    id = "ingame_options_window", class = "UIWidget", instance = "#options_parts_ui:options_panel",
    position = { 383, 144 }, customClientRect = { 0, 0, 600, 480 },
    events = {
        { element = "btn_difficulty", slot = "clicked", command = "IGOptionsDiff" },
        { element = "btn_credits", slot = "clicked", command = "IGOptionsAuthors" },
        { element = "btn_close", slot = "clicked", command = "IGOptionsHide" },
    },
}

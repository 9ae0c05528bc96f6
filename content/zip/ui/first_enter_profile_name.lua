-- The name window of the first run, with a close command of its own, so that its Close
-- never reaches the other name window.
FirstEnterProfileName = {
    id = "first_enter_profile_name", class = "UIWidget", instance = "#dialog_kit_ui:NameWindow",
    events = {
        { element = "btn_ok", slot = "clicked", command = "firstEnterProfileName_btnOkClicked" },
        { element = "btn_close", slot = "clicked", command = "firstEnterProfileName_btnCloseClicked" },
    },
}

-- The name window that the profile dialog's Create opens.
EnterProfileName = {
    id = "enter_profile_name", class = "UIWidget", instance = "#dialog_kit_ui:NameWindow",
    events = {
        { element = "btn_ok", slot = "clicked", command = "enterProfileName_btnOkClicked" },
        { element = "btn_close", slot = "clicked", command = "closeClick" },
    },
}

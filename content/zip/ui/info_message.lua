-- The main menu's message box: the kit's text and OK.
InfoMessageBox = {
    id = "info_message_box", class = "UIWidget", instance = "#dialog_kit_ui:Message",
    events = { { element = "btn_ok", slot = "clicked", command = "infoMessageBox_btnOkClicked" } },
}

-- The profile dialog's question before a profile is deleted: the kit's yes/no window.
ConfirmDeleteDialog = {
    id = "confirm_delete_dialog", class = "UIWidget", instance = "#dialog_kit_ui:YesNo",
    events = {
        { element = "btn_ok", slot = "clicked", command = "confirmDeleteDialog_btnOkClicked" },
        { element = "btn_cancel", slot = "clicked", command = "confirmDeleteDialog_btnCancelClicked" },
    },
}

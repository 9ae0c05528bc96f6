#pragma once

namespace QN::platform {

enum class MessageBoxAnswer { Ok, Cancel };
enum class MessageBoxIcon { None, Error };

// An OK/Cancel box without an owner window. Where no display can show one (or
// QN_MESSAGEBOX_ANSWER is set), the caption and text go to standard error and the
// answer comes from QN_MESSAGEBOX_ANSWER ("ok" or "cancel"; cancel when unset).
MessageBoxAnswer showMessageBox(const char* caption, const char* text, MessageBoxIcon icon = MessageBoxIcon::Error);

// The headless box: "[caption]\ntext\n" written on standard error. Async-signal-safe.
void printMessageBoxText(const char* caption, const char* text);

}  // namespace QN::platform

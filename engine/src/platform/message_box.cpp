/*
 * Asks an OK/Cancel question through SDL, or prints it and takes the answer from the environment
 * when the variable is set or SDL fails.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/crash_dump.h"

namespace QN::platform {

static MessageBoxAnswer answerFromEnvironment() {
    const char* answer = std::getenv("QN_MESSAGEBOX_ANSWER");
    // The match is exact: "OK" or an empty value gives Cancel.
    if (answer != nullptr && std::strcmp(answer, "ok") == 0) return MessageBoxAnswer::Ok;
    return MessageBoxAnswer::Cancel;
}

void printMessageBoxText(const char* caption, const char* text) {
    // Written piece by piece, with no formatting or allocation here. Both strings must be
    // non-null, as strlen reads them.
    writeStandardError("[", 1);
    writeStandardError(caption, std::strlen(caption));
    writeStandardError("]\n", 2);
    writeStandardError(text, std::strlen(text));
    writeStandardError("\n", 1);
}

MessageBoxAnswer showMessageBox(const char* caption, const char* text, MessageBoxIcon icon) {
    if (std::getenv("QN_MESSAGEBOX_ANSWER") != nullptr) {
        printMessageBoxText(caption, text);
        return answerFromEnvironment();
    }
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
    };
    SDL_MessageBoxData data{};
    data.flags = icon == MessageBoxIcon::Error ? static_cast<Uint32>(SDL_MESSAGEBOX_ERROR) : 0u;
    data.title = caption;
    data.message = text;
    data.numbuttons = 2;
    data.buttons = buttons;
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        printMessageBoxText(caption, text);
        return answerFromEnvironment();
    }
    // Closing the box without a button leaves pressed at -1, which counts as Cancel just like
    // button 0.
    return pressed == 1 ? MessageBoxAnswer::Ok : MessageBoxAnswer::Cancel;
}

}  // namespace QN::platform

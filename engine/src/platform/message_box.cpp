#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace QN::platform {

static MessageBoxAnswer answerFromEnvironment() {
    const char* answer = std::getenv("QN_MESSAGEBOX_ANSWER");
    if (answer != nullptr && std::strcmp(answer, "ok") == 0) return MessageBoxAnswer::Ok;
    return MessageBoxAnswer::Cancel;
}

static void printBox(const char* caption, const char* text) {
    std::fprintf(stderr, "[%s]\n%s\n", caption, text);
    std::fflush(stderr);
}

MessageBoxAnswer showMessageBox(const char* caption, const char* text, MessageBoxIcon icon) {
    if (std::getenv("QN_MESSAGEBOX_ANSWER") != nullptr) {
        printBox(caption, text);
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
        printBox(caption, text);
        return answerFromEnvironment();
    }
    return pressed == 1 ? MessageBoxAnswer::Ok : MessageBoxAnswer::Cancel;
}

}  // namespace QN::platform

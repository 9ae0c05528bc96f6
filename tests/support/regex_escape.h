#pragma once

#include <string>

// The text as a regular expression (death tests match with one) that matches only itself.
inline std::string regexEscape(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (std::string(".[]()*+?{}|^$\\").find(c) != std::string::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

#pragma once

// Shared by the targets of the Lua and the XML data readers, whose getters by key have the
// same names and forms.
#include <string>

#include "foundation/color.h"
#include "foundation/rect.h"
#include "foundation/vector2.h"

namespace fuzzreader {

// Reads key in every form both readers offer.
template <typename Reader>
void readEveryForm(Reader& reader, const char* key) {
    int i;
    unsigned int u;
    bool flag;
    float f;
    std::string s;
    QN::Vector2<float> v;
    QN::Rect r;
    QN::Color c;
    reader.getInt(key, &i);
    reader.getUnsigned(key, &u);
    reader.getBool(key, &flag);
    reader.getFloat(key, &f);
    reader.getString(key, &s);
    reader.getVector2(key, &v);
    reader.getRect(key, &r);
    reader.getColor(key, &c);
}

}  // namespace fuzzreader

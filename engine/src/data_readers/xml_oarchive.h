#pragma once

#include <cstdio>
#include <string>
#include <typeinfo>
#include <vector>

#include <pugixml.hpp>

#include "foundation/color.h"
#include "foundation/rect.h"
#include "foundation/vector2.h"
#include "data_readers/nvp.h"
#include "foundation/object_factory.h"

namespace QN {

// Writes serialisable objects as XML in the form XmlIArchive reads: each pair becomes a child
// element of the current element, objects carry "class_name" (their registered name, empty
// for unregistered classes), arrays carry "sz" and elements "e0", "e1", ...
class XmlOArchive {
public:
    XmlOArchive();
    ~XmlOArchive();
    XmlOArchive(const XmlOArchive&) = delete;
    XmlOArchive& operator=(const XmlOArchive&) = delete;

    template <typename T>
    XmlOArchive& operator<<(nvp<T> pair) {
        if (pair.getValue() != nullptr) writeElement(current().append_child(pair.getName().c_str()), *pair.getValue());
        return *this;
    }

    void writeElement(pugi::xml_node node, int& value);
    void writeElement(pugi::xml_node node, float& value);
    void writeElement(pugi::xml_node node, std::string& value);
    void writeElement(pugi::xml_node node, bool& value);
    void writeElement(pugi::xml_node node, Vector2<float>& value);
    void writeElement(pugi::xml_node node, Rect& value);
    void writeElement(pugi::xml_node node, Color& value);

    template <typename T>
    void writeElement(pugi::xml_node node, T& object) {
        std::string name = ObjectFactory::getInstance()->getRegisteredName(typeid(object).name());
        node.append_attribute("class_name").set_value(name.c_str());
        mStack.push_back(node);
        object.save(*this);
        mStack.pop_back();
    }

    // A null pointer is written as an element without class name or members.
    template <typename T>
    void writeElement(pugi::xml_node node, T*& pointer) {
        if (pointer == nullptr) {
            node.append_attribute("class_name").set_value("");
            return;
        }
        writeElement(node, *pointer);
    }

    template <typename T>
    void writeElement(pugi::xml_node node, std::vector<T>& array) {
        char text[16];
        std::snprintf(text, sizeof(text), "%i", static_cast<int>(array.size()));
        node.append_attribute("sz").set_value(text);
        for (size_t i = 0; i < array.size(); ++i) {
            std::snprintf(text, sizeof(text), "e%i", static_cast<int>(i));
            writeElement(node.append_child(text), array[i]);
        }
    }

    // The document as XML text.
    std::string toString() const;
    bool saveFile(const char* path) const;

private:
    pugi::xml_node current() const { return mStack.back(); }

    pugi::xml_document mDocument;
    std::vector<pugi::xml_node> mStack;
};

}  // namespace QN

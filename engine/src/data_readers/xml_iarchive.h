#pragma once

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include <pugixml.hpp>

#include "foundation/log_system.h"
#include "foundation/color.h"
#include "foundation/rect.h"
#include "foundation/vector2.h"
#include "foundation/number_parse.h"
#include "data_readers/nvp.h"
#include "foundation/object_factory.h"

namespace QN {

// Reads serialisable objects from XML. Each member is the child element named by its pair;
// objects read their members below their own element, pointers name their class in
// "class_name", arrays hold "sz" elements "e0", "e1", ... Missing values read as zero
// (a missing vector is left as it is).
class XmlIArchive {
public:
    // With documentRequired, a file without a document element (empty, only whitespace or
    // only the declaration) does not parse either.
    XmlIArchive(const char* file, const char* package, bool fatalIfMissing, bool documentRequired = false);
    ~XmlIArchive();
    XmlIArchive(const XmlIArchive&) = delete;
    XmlIArchive& operator=(const XmlIArchive&) = delete;

    bool isOpened() const { return mOpened; }

    // The most elements one array reads.
    static constexpr int kMaxArrayElements = 1024;

    template <typename T>
    XmlIArchive& operator>>(nvp<T> pair) {
        if (pair.getValue() != nullptr) readElement(current().child(pair.getName().c_str()), *pair.getValue());
        return *this;
    }

    // Forms of one element; each returns false when nothing could be read into the value
    // (an unknown class), so arrays leave such entries out.
    bool readElement(pugi::xml_node node, int& value);
    bool readElement(pugi::xml_node node, float& value);
    bool readElement(pugi::xml_node node, std::string& value);
    bool readElement(pugi::xml_node node, bool& value);
    bool readElement(pugi::xml_node node, Vector2<float>& value);
    bool readElement(pugi::xml_node node, Rect& value);
    bool readElement(pugi::xml_node node, Color& value);

    // An object reads its own members below its element.
    template <typename T>
    bool readElement(pugi::xml_node node, T& object) {
        mStack.push_back(node);
        object.load(*this);
        mStack.pop_back();
        return true;
    }

    // A polymorphic member: the class named by "class_name", or the declared class when it
    // is empty. What the member held before is deleted.
    template <typename T>
    bool readElement(pugi::xml_node node, T*& pointer) {
        const char* className = node.attribute("class_name").value();
        T* object = nullptr;
        if (className[0] == '\0') {
            if constexpr (!std::is_abstract_v<T>) object = new T();
        } else {
            object = ObjectFactory::getInstance()->create<T>(className);
        }
        delete pointer;
        pointer = object;
        if (object == nullptr) {
            log("WARNING: xml_iarchive: unknown class_name '%s' of '%s' skipped", className, node.name());
            return false;
        }
        readElement(node, *object);
        return true;
    }

    // A growable array: emptied (its former elements deleted), then "sz" elements "e<i>".
    template <typename T>
    bool readElement(pugi::xml_node node, std::vector<T>& array) {
        releaseElements(array);
        int count = strtol32(node.attribute("sz").value());
        // The claim comes from the file: elements it promises but lacks are still made, so
        // a huge "sz" would allocate without bound (arrays nest).
        if (count > kMaxArrayElements) {
            log("WARNING: xml_iarchive: sz %i of '%s' capped at %i", count, node.name(), kMaxArrayElements);
            count = kMaxArrayElements;
        }
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof(name), "e%i", i);
            T element{};
            if (readElement(node.child(name), element)) array.push_back(std::move(element));
        }
        return true;
    }

private:
    template <typename T>
    static void releaseElements(std::vector<T>& array) {
        if constexpr (std::is_pointer_v<T>) {
            for (T element : array) delete element;
        } else {
            for (T& element : array) releaseNested(element);
        }
        array.clear();
    }
    template <typename T>
    static void releaseNested(std::vector<T>& array) {
        releaseElements(array);
    }
    template <typename T>
    static void releaseNested(T&) {}

    pugi::xml_node current() const { return mStack.empty() ? pugi::xml_node() : mStack.back(); }

    pugi::xml_document mDocument;
    std::vector<pugi::xml_node> mStack;
    bool mOpened = false;
};

}  // namespace QN

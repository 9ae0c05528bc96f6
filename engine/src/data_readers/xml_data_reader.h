#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

#include <pugixml.hpp>

#include "foundation/color.h"
#include "foundation/rect.h"
#include "foundation/vector2.h"

namespace QN {

// Reads the engine's XML data files: document element "root", values in attribute "v" of
// elements named by their keys, tables as nested elements, lists as children "v0", "v1", ...
// The file is parsed in place in a block of the engine's buddy allocator.
class XmlDataReader {
public:
    // Walks a list: the cursor stands on each entry "v<i>" in turn. Leaving a loop early puts
    // the cursor back on the list element when the iterator goes.
    class Iterator {
    public:
        Iterator(XmlDataReader* reader, int index);
        ~Iterator();
        // The destructor restores the cursor, so an iterator is never duplicated.
        Iterator(const Iterator&) = delete;
        Iterator& operator=(const Iterator&) = delete;

        Iterator& operator++();
        void operator++(int);
        bool operator==(const Iterator& other) const { return mIndex == other.mIndex; }
        bool operator!=(const Iterator& other) const { return mIndex != other.mIndex; }
        XmlDataReader& operator*() const { return *mReader; }
        int getIndex() const { return mIndex; }

    private:
        // Moves the cursor to entry "v<index>", or back to the list past its end.
        void enterEntry();

        XmlDataReader* mReader;
        pugi::xml_node mList;
        int mIndex;
    };

    XmlDataReader();
    ~XmlDataReader();
    XmlDataReader(const XmlDataReader&) = delete;
    XmlDataReader& operator=(const XmlDataReader&) = delete;

    // False when the file does not open; a file that does not parse is fatal.
    bool load(const char* name, const char* package);
    bool load(const std::string& name, const std::string& package) { return load(name.c_str(), package.c_str()); }

    void resetToRoot();
    bool openTable(const char* name);
    bool openTable(const std::string& name) { return openTable(name.c_str()); }
    void closeTable();

    // Getters: child = true reads the cursor's child named key, false the cursor itself.
    // False (and the zero value) when the element is missing or result is null.
    bool getString(const char* key, std::string* result, bool child = true);
    bool getString(const std::string& key, std::string* result, bool child = true) {
        return getString(key.c_str(), result, child);
    }
    // The cursor's own "v" (list entries that carry their value).
    bool getString(std::string* result);

    bool getBool(const char* key, bool* result, bool child = true);
    bool getBool(const std::string& key, bool* result, bool child = true) { return getBool(key.c_str(), result, child); }
    bool getFloat(const char* key, float* result, bool child = true);
    bool getFloat(const std::string& key, float* result, bool child = true) {
        return getFloat(key.c_str(), result, child);
    }
    bool getInt(const char* key, int* result, bool child = true);
    bool getInt(const std::string& key, int* result, bool child = true) { return getInt(key.c_str(), result, child); }
    bool getUnsigned(const char* key, unsigned int* result, bool child = true);
    bool getUnsigned(const std::string& key, unsigned int* result, bool child = true) {
        return getUnsigned(key.c_str(), result, child);
    }
    // As the getters, but a missing or unreadable key leaves *result as it was (a default).
    template <typename T>
    bool getKept(const char* key, T* result) {
        T read{};
        bool found = false;
        if constexpr (std::is_same_v<T, float>) {
            found = getFloat(key, &read);
        } else if constexpr (std::is_same_v<T, int>) {
            found = getInt(key, &read);
        } else if constexpr (std::is_same_v<T, bool>) {
            found = getBool(key, &read);
        } else {
            static_assert(std::is_same_v<T, std::string>, "a float, int, bool or string key");
            found = getString(key, &read);
        }
        if (found && result != nullptr) *result = read;
        return found;
    }
    bool getVector2(const char* key, Vector2<float>* result, bool child = true);
    bool getVector2(const std::string& key, Vector2<float>* result, bool child = true) {
        return getVector2(key.c_str(), result, child);
    }
    bool getRect(const char* key, Rect* result, bool child = true);
    bool getRect(const std::string& key, Rect* result, bool child = true) { return getRect(key.c_str(), result, child); }
    // A missing colour reads as opaque white.
    bool getColor(const char* key, Color* result, bool child = true);
    bool getColor(const std::string& key, Color* result, bool child = true) {
        return getColor(key.c_str(), result, child);
    }

    Iterator begin() { return Iterator(this, 0); }
    Iterator end() { return Iterator(this, -1); }

private:
    pugi::xml_node element(const char* key, bool child) const;
    void releaseBuffer();

    pugi::xml_document mDocument;
    pugi::xml_node mCursor;
    void* mBuffer = nullptr;
    size_t mBufferSize = 0;
};

}  // namespace QN

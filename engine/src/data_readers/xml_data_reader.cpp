/*
 * Parses an XML file in place and serves typed values relative to a cursor, the element that
 * lookups start from. After load has put the cursor on "root", openTable and closeTable move it
 * down and up one level, and a list iterator parks it on one entry after another, so the same
 * getters work at any depth. The getters share one pattern: element picks the node, a missing node
 * stores a default and returns false, and otherwise attribute text is converted. Document, cursor
 * and buffer belong together: a new load drops all three, so nodes kept from the previous file
 * become invalid.
 */
#include "data_readers/xml_data_reader.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "foundation/engine_allocators.h"
#include "foundation/fatal_error.h"
#include "content_io/file_system.h"
#include "foundation/log_system.h"
#include "foundation/number_parse.h"

namespace QN {

namespace {

// pugixml answers a missing node or attribute with an empty string, not null, so the converters
// can read the text without a check.
const char* valueOf(const pugi::xml_node& node, const char* attribute) { return node.attribute(attribute).value(); }

// Conversion stops at the first character that is not part of a number: "1.5px" gives 1.5, and
// empty text gives 0.
float floatOf(const char* text) { return static_cast<float>(std::strtod(text, nullptr)); }

// Only the first character decides: "true", "Yes" and "1" are true, while "on", "01" and empty
// text are false.
bool boolOf(const char* text) {
    char c = text[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

}  // namespace

XmlDataReader::Iterator::Iterator(XmlDataReader* reader, int index) : mReader(reader), mIndex(index) {
    // An end iterator must not touch the cursor: in a range-for, end() is built when begin() has
    // already moved the cursor to "v0".
    if (mIndex < 0) return;
    mList = mReader->mCursor;
    enterEntry();
}

void XmlDataReader::Iterator::enterEntry() {
    char name[16];
    std::snprintf(name, sizeof(name), "v%i", mIndex);
    // The lookup starts from the saved list, not from the cursor, so a table the loop body left
    // open does not disturb the next step.
    pugi::xml_node entry = mList.child(name);
    if (entry) {
        mReader->mCursor = entry;
    } else {
        mReader->mCursor = mList;
        // Index -1 makes this iterator equal to end(). The first gap ends the walk: with "v0",
        // "v1" and "v3", only two entries are visited.
        mIndex = -1;
    }
}

XmlDataReader::Iterator::~Iterator() {
    // After a completed walk the index is -1 and enterEntry has already put the cursor back, so
    // only a loop left early needs this.
    if (mIndex >= 0) mReader->mCursor = mList;
}

XmlDataReader::Iterator& XmlDataReader::Iterator::operator++() {
    if (mIndex < 0) return *this;
    ++mIndex;
    enterEntry();
    return *this;
}

void XmlDataReader::Iterator::operator++(int) { ++*this; }

XmlDataReader::XmlDataReader() = default;

XmlDataReader::~XmlDataReader() {
    // The document points into the buffer: both go together.
    mDocument.reset();
    releaseBuffer();
}

void XmlDataReader::releaseBuffer() {
    if (mBuffer == nullptr) return;
    // The allocators may already be gone when a reader is destroyed late; the block is then simply
    // forgotten. The buddy allocator needs the size again to free a block, hence mBufferSize.
    if (EngineAllocators* allocators = EngineAllocators::getInstancePtr()) {
        if (EngineBuddyAllocator* buddy = allocators->getBuddyAllocator()) buddy->dealloc(mBuffer, mBufferSize);
    }
    mBuffer = nullptr;
    mBufferSize = 0;
}

bool XmlDataReader::load(const char* name, const char* package) {
    // The document goes before its buffer, as in the destructor. If the open below fails, the
    // reader stays empty: the cursor is a null node, so getters return false.
    mDocument.reset();
    mCursor = pugi::xml_node();
    releaseBuffer();

    std::unique_ptr<File> file(FileSystem::getInstance()->open(name, package));
    if (!file) return false;

    // XML files being parsed lie in the buddy allocator.
    EngineBuddyAllocator* buddy = EngineAllocators::getInstance()->getBuddyAllocator();
    int32_t total = 0;
    const WholeFileStatus status = FileSystem::readWhole(
        *file, name,
        [this, buddy, name](size_t bytes) -> char* {
            void* block = buddy != nullptr ? buddy->alloc(bytes) : nullptr;
            // Out of buddy memory, like a file that does not parse, is fatal.
            if (block == nullptr) {
                reportAssert("QN",
                             formatString("XML file %s: no room for its %zu bytes in the buddy allocator", name, bytes),
                             "xml_data_reader", __LINE__);
            }
            // Stored before the file is read into the block, so that releaseBuffer can return it
            // with the right size when the read fails.
            mBuffer = block;
            mBufferSize = bytes;
            return static_cast<char*>(block);
        },
        total);
    file.reset();
    if (status != WholeFileStatus::Read) {
        releaseBuffer();
        return false;
    }

    // Parsing in place writes terminators and decoded entities into the buffer, and names and
    // values point there, so the block has to stay until the document is reset.
    pugi::xml_parse_result result = mDocument.load_buffer_inplace(mBuffer, static_cast<size_t>(total));
    // A document without any element (an empty file) loads; its getters all fail.
    if (!result && result.status != pugi::status_no_document_element) {
        log("Failed to parse XML file: %s", name);
        log("Error description: %s", result.description());
        reportAssert("QN",
                     formatString("Failed to parse XML file: %s: %s at byte %lld", name, result.description(),
                                  static_cast<long long>(result.offset)),
                     "xml_data_reader", __LINE__);
    }
    // A document whose top element is not "root" also loads, with a null cursor.
    mCursor = mDocument.child("root");
    return true;
}

void XmlDataReader::resetToRoot() { mCursor = mDocument.child("root"); }

// On failure the cursor stays where it was, so closeTable belongs only after a call that returned
// true.
bool XmlDataReader::openTable(const char* name) {
    pugi::xml_node table = mCursor.child(name);
    if (!table) return false;
    mCursor = table;
    return true;
}

// Goes to the parent of wherever the cursor is; no record of opened tables is kept, so calls must
// pair up.
void XmlDataReader::closeTable() { mCursor = mCursor.parent(); }

pugi::xml_node XmlDataReader::element(const char* key, bool child) const {
    return child ? mCursor.child(key) : mCursor;
}

// Success means that the element exists: one without a "v" attribute returns true with an empty
// string. The numeric getters likewise return true with 0.
bool XmlDataReader::getString(const char* key, std::string* result, bool child) {
    if (result == nullptr) return false;
    pugi::xml_node node = element(key, child);
    if (!node) {
        result->clear();
        return false;
    }
    *result = valueOf(node, "v");
    return true;
}

// The key is ignored here because child is false.
bool XmlDataReader::getString(std::string* result) { return getString("", result, false); }

bool XmlDataReader::getBool(const char* key, bool* result, bool child) {
    if (result == nullptr) return false;
    pugi::xml_node node = element(key, child);
    *result = node ? boolOf(valueOf(node, "v")) : false;
    return static_cast<bool>(node);
}

bool XmlDataReader::getFloat(const char* key, float* result, bool child) {
    if (result == nullptr) return false;
    pugi::xml_node node = element(key, child);
    *result = node ? floatOf(valueOf(node, "v")) : 0.0f;
    return static_cast<bool>(node);
}

bool XmlDataReader::getInt(const char* key, int* result, bool child) {
    if (result == nullptr) return false;
    pugi::xml_node node = element(key, child);
    *result = node ? strtol32(valueOf(node, "v")) : 0;
    return static_cast<bool>(node);
}

// A stored "-1" therefore comes back as 4294967295.
bool XmlDataReader::getUnsigned(const char* key, unsigned int* result, bool child) {
    if (result == nullptr) return false;
    pugi::xml_node node = element(key, child);
    // Converted as a signed 32-bit number, as the files have always been read.
    *result = node ? static_cast<unsigned int>(strtol32(valueOf(node, "v"))) : 0u;
    return static_cast<bool>(node);
}

bool XmlDataReader::getVector2(const char* key, Vector2<float>* result, bool child) {
    if (result == nullptr) return false;
    pugi::xml_node node = element(key, child);
    if (!node) {
        *result = Vector2<float>(0.0f, 0.0f);
        return false;
    }
    *result = Vector2<float>(floatOf(valueOf(node, "v0")), floatOf(valueOf(node, "v1")));
    return true;
}

bool XmlDataReader::getRect(const char* key, Rect* result, bool child) {
    if (result == nullptr) return false;
    pugi::xml_node node = element(key, child);
    if (!node) {
        result->set(0.0f, 0.0f, 0.0f, 0.0f);
        return false;
    }
    // Stored as top, left, bottom, right.
    float top = floatOf(valueOf(node, "v0"));
    float left = floatOf(valueOf(node, "v1"));
    float bottom = floatOf(valueOf(node, "v2"));
    float right = floatOf(valueOf(node, "v3"));
    result->set(left, top, right, bottom);
    return true;
}

bool XmlDataReader::getColor(const char* key, Color* result, bool child) {
    if (result == nullptr) return false;
    pugi::xml_node node = element(key, child);
    if (!node) {
        result->set(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255));
        return false;
    }
    // Only the low eight bits are kept, so 300 becomes 44. A channel missing from an existing
    // element is 0, unlike a missing element, which gives 255 for all four.
    auto channel = [&](const char* name) { return static_cast<uint8_t>(strtol32(valueOf(node, name)) & 0xFF); };
    result->set(channel("r"), channel("g"), channel("b"), channel("a"));
    return true;
}

}  // namespace QN

/*
 * Loads a whole XML file into a document and converts its elements to values for operator>>. A
 * stack of nodes tracks the nesting: the constructor pushes "root", and reading an object pushes
 * its element while the object loads its members. When a file does not open and that is not fatal,
 * the stack stays empty, current() yields a null node, and reads behave as for missing elements.
 */
#include "data_readers/xml_iarchive.h"

#include <cstdlib>
#include <memory>

#include "foundation/fatal_error.h"
#include "content_io/file_system.h"

namespace QN {

namespace {

float floatOf(const pugi::xml_node& node, const char* attribute) {
    return static_cast<float>(std::strtod(node.attribute(attribute).value(), nullptr));
}

}  // namespace

XmlIArchive::XmlIArchive(const char* file, const char* package, bool fatalIfMissing, bool documentRequired) {
    std::unique_ptr<File> opened(FileSystem::getInstance()->open(file, package));
    if (!opened) {
        std::string message = formatString("Failed to open file to load xml_iarchive: %s", file);
        log("%s", message.c_str());
        if (fatalIfMissing) reportAssert("QN", message, "xml_iarchive", __LINE__);
        return;
    }
    // Set before the content is read: isOpened tells that the file was found, not that it parsed.
    mOpened = true;
    WholeFile whole;
    const WholeFileStatus status = FileSystem::readWhole(*opened, file, whole);
    opened.reset();
    // A damaged file (logged by the reader) has nothing to parse.
    pugi::xml_parse_result result;
    if (status == WholeFileStatus::Read) {
        // load_buffer copies the text into the document, so the file data may go when the
        // constructor ends.
        result = mDocument.load_buffer(whole.data.get(), static_cast<size_t>(whole.size));
    }
    // Without a read, result keeps pugixml's default error status, so it counts as not parsed in
    // either mode.
    const bool parsed = result || (!documentRequired && result.status == pugi::status_no_document_element);
    if (status != WholeFileStatus::Read || !parsed) {
        reportAssert("QN", "Failed to parse xml", "xml_iarchive", __LINE__);
    }
    mStack.push_back(mDocument.child("root"));
}

XmlIArchive::~XmlIArchive() = default;

// A missing element still returns true, with 0, so an array keeps a slot for it.
bool XmlIArchive::readElement(pugi::xml_node node, int& value) {
    value = strtol32(node.attribute("v").value());
    return true;
}

bool XmlIArchive::readElement(pugi::xml_node node, float& value) {
    value = floatOf(node, "v");
    return true;
}

bool XmlIArchive::readElement(pugi::xml_node node, std::string& value) {
    value = node.attribute("v").value();
    return true;
}

bool XmlIArchive::readElement(pugi::xml_node node, bool& value) {
    // The value of a missing attribute is an empty string, so character 0 is its terminator and
    // the result is false.
    char c = node.attribute("v").value()[0];
    value = c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
    return true;
}

// Only a missing element keeps the old value; an existing one without "x" or "y" gets 0 for that
// part.
bool XmlIArchive::readElement(pugi::xml_node node, Vector2<float>& value) {
    if (!node) return true;
    value = Vector2<float>(floatOf(node, "x"), floatOf(node, "y"));
    return true;
}

bool XmlIArchive::readElement(pugi::xml_node node, Rect& value) {
    value.set(floatOf(node, "left"), floatOf(node, "top"), floatOf(node, "right"), floatOf(node, "bottom"));
    return true;
}

// A missing colour reads as 0 in all four channels, which is transparent black, not the white of
// XmlDataReader.
bool XmlIArchive::readElement(pugi::xml_node node, Color& value) {
    auto channel = [&](const char* name) {
        return static_cast<uint8_t>(strtoul32(node.attribute(name).value()) & 0xFF);
    };
    value.set(channel("r"), channel("g"), channel("b"), channel("a"));
    return true;
}

}  // namespace QN

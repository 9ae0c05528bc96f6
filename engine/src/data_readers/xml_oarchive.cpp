/*
 * Builds an XML document in memory from values passed to operator<<, then gives it out as text or
 * as a file. The constructor creates "root" and puts it on a node stack; writing an object pushes
 * its element while its members are saved, so they nest below it. The functions here write the
 * leaf values as attributes.
 */
#include "data_readers/xml_oarchive.h"

#include <sstream>

#include "foundation/log_system.h"

namespace QN {

namespace {

// "%f" keeps six digits after the point: 0.5 is written as "0.500000", and 0.0000001 as
// "0.000000".
void setFloat(pugi::xml_node node, const char* attribute, float value) {
    node.append_attribute(attribute).set_value(formatString("%f", static_cast<double>(value)).c_str());
}

void setInt(pugi::xml_node node, const char* attribute, int value) {
    node.append_attribute(attribute).set_value(formatString("%i", value).c_str());
}

}  // namespace

// Root is pushed once and stays, so current() can take the top without checking for an empty
// stack.
XmlOArchive::XmlOArchive() { mStack.push_back(mDocument.append_child("root")); }

XmlOArchive::~XmlOArchive() = default;

// The parameter is a non-const reference so that this overload wins over the object template; with
// const int& the template would match an int variable better.
void XmlOArchive::writeElement(pugi::xml_node node, int& value) { setInt(node, "v", value); }

void XmlOArchive::writeElement(pugi::xml_node node, float& value) { setFloat(node, "v", value); }

void XmlOArchive::writeElement(pugi::xml_node node, std::string& value) {
    node.append_attribute("v").set_value(value.c_str());
}

// XmlIArchive looks at the first letter only, so these words read back as the same value.
void XmlOArchive::writeElement(pugi::xml_node node, bool& value) {
    node.append_attribute("v").set_value(value ? "true" : "false");
}

void XmlOArchive::writeElement(pugi::xml_node node, Vector2<float>& value) {
    setFloat(node, "x", value.x);
    setFloat(node, "y", value.y);
}

void XmlOArchive::writeElement(pugi::xml_node node, Rect& value) {
    setFloat(node, "left", value.left);
    setFloat(node, "top", value.top);
    setFloat(node, "right", value.right);
    setFloat(node, "bottom", value.bottom);
}

void XmlOArchive::writeElement(pugi::xml_node node, Color& value) {
    setInt(node, "r", value.getRed());
    setInt(node, "g", value.getGreen());
    setInt(node, "b", value.getBlue());
    setInt(node, "a", value.getAlpha());
}

std::string XmlOArchive::toString() const {
    std::ostringstream stream;
    mDocument.save(stream, "  ");
    return stream.str();
}

bool XmlOArchive::saveFile(const char* path) const { return mDocument.save_file(path, "  "); }

}  // namespace QN

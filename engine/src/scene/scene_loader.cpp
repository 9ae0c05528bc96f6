/*
 * Builds a tree of scene nodes from an XML document whose root element is "Scene". load parses the
 * text, and readObject then creates one node per "Object", picks the reader by its "type",
 * attaches the node and descends into "Childs". Each reader applies the start values from
 * "Parameters" and then the key frames. Markers are read after the objects below their node,
 * because their entries refer to those nodes. The loader keeps the parsed document and the current
 * depth as members, and load sets both back, so one loader can read several scenes in turn.
 */
#include "scene/scene_loader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "content_io/file_system.h"
#include "foundation/log_system.h"
#include "foundation/number_parse.h"
#include "scene/frame_data.h"
#include "scene/loaded_roots.h"
#include "scene/marker.h"
#include "scene/movie_camera.h"
#include "scene/particle_scene_node.h"
#include "scene/scene_node.h"
#include "scene/sound_scene_node.h"
#include "scene/sprite_scene_node.h"
#include "scene/text_scene_node.h"
#include "foundation/text_convert.h"

namespace SG {

using V2 = QN::Vector2<float>;

namespace {

// Deeper "Childs" nesting than any scene needs is cut off, so a damaged file cannot
// exhaust the stack of the loader or of the tree walks after it.
constexpr int kMaxDepth = 200;

// Attribute values; a missing attribute reads as zero, false or "".
float readFloat(pugi::xml_node node, const char* name) {
    // pugixml returns an empty attribute handle when the name is missing, and testing the handle
    // tells that apart from a value of "0".
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return 0.0f;
    // strtod takes the number at the start and ignores the rest: "12px" reads as 12, while "abc"
    // reads as 0.
    const float value = static_cast<float>(std::strtod(a.value(), nullptr));
    // "nan", "inf" and numbers past the float range are bad numbers, read as the default.
    return std::isfinite(value) ? value : 0.0f;
}

int readInt(pugi::xml_node node, const char* name) {
    const pugi::xml_attribute a = node.attribute(name);
    return a ? QN::strtol32(a.value()) : 0;
}

// As unsigned (saturated to 32 bits); the int field takes its bit pattern.
int32_t readUnsignedAsInt(pugi::xml_node node, const char* name) {
    const pugi::xml_attribute a = node.attribute(name);
    // The cast keeps all 32 bits, so 0xFFFFFFFF ends up as -1 in the int field.
    return a ? static_cast<int32_t>(QN::strtoul32(a.value())) : 0;
}

bool readBool(pugi::xml_node node, const char* name) {
    // Only the first character counts: "1", "true" and "Yes" are true, "0" and "on" are false. A
    // missing attribute has the value "", whose first character is the closing 0, so the index is
    // valid.
    const char c = node.attribute(name).value()[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

// pugixml gives "" for a missing attribute, so the string is never built from a null pointer.
std::string readString(pugi::xml_node node, const char* name) { return node.attribute(name).value(); }

QN::Color readColor(pugi::xml_node node) {
    return QN::Color(readFloat(node, "R"), readFloat(node, "G"), readFloat(node, "B"), readFloat(node, "A"));
}

// Fills just the four linear elements; the others keep what the default matrix holds. An element
// missing from the file becomes 0, not its identity value.
QN::Matrix3 readShearElements(pugi::xml_node node) {
    QN::Matrix3 shear;
    shear.m[0][0] = readFloat(node, "shear00");
    shear.m[0][1] = readFloat(node, "shear01");
    shear.m[1][0] = readFloat(node, "shear10");
    shear.m[1][1] = readFloat(node, "shear11");
    return shear;
}

// The identity unless test carries "shear00"; the elements come from source.
QN::Matrix3 readShear(pugi::xml_node test, pugi::xml_node source) {
    // The two nodes may differ: sprite and text frames look for "shear00" in "Parameters" but take
    // the numbers from the frame, while plain frames use the frame for both.
    return test.attribute("shear00") ? readShearElements(source) : QN::Matrix3();
}

bool readParallax(pugi::xml_node node) {
    // A file that does not mention parallax leaves it on, whereas readBool alone would turn it
    // off.
    return node.attribute("ParallaxEnabled") ? readBool(node, "ParallaxEnabled") : true;
}

V2 readPair(pugi::xml_node node, const char* x, const char* y) { return V2(readFloat(node, x), readFloat(node, y)); }

// The key values and Bezier settings every kind's frames share.
void readBaseKeys(pugi::xml_node a, IFrameData& record) {
    record.position = readPair(a, "X", "Y");
    record.positionTangent = readPair(a, "bezierX", "bezierY");
    record.positionCoefficient = readPair(a, "bezierCoeffX", "bezierCoeffY");
    record.positionSmooth = readBool(a, "bezierPosEnabled");
    record.posZ = readFloat(a, "Z");
    record.pivot = readPair(a, "PivotPointX", "PivotPointY");
    record.rotation = readFloat(a, "angle");
    record.rotationTangent = readFloat(a, "bezierAngle");
    record.rotationCoefficient = readFloat(a, "bezierCoeffAngle");
    record.rotationSmooth = readBool(a, "bezierAngleEnabled");
    record.scale = readPair(a, "scaleX", "scaleY");
    record.scaleTangent = readPair(a, "bezierScaleX", "bezierScaleY");
    record.scaleCoefficient = readPair(a, "bezierCoeffScaleX", "bezierCoeffScaleY");
    record.scaleSmooth = readBool(a, "bezierScaleEnabled");
    record.color = readColor(a);
    // Read without testing for "shear00". The plain, sprite and text readers supply the shear
    // again through readShear, which gives the identity when its test node has none.
    record.shear = readShearElements(a);
}

// The record lives only for this call, so applyFrameData has to take what it needs before it
// returns.
void applyBaseKeys(ISceneNode* node, int frame, pugi::xml_node attributes) {
    IFrameData record;
    readBaseKeys(attributes, record);
    node->applyFrameData(frame, &record);
}

// The "frames" element: the loop flag, then each key frame's base keys and what the
// node's kind keys on top of them, keys(frame, attributes).
template <typename Keys>
void readKeyFrames(ISceneNode* node, pugi::xml_node element, Keys keys) {
    // Without a "frames" element pugixml returns an empty node: the loop flag reads false and the
    // loop below does nothing.
    const pugi::xml_node frames = element.child("frames");
    node->setLooped(readBool(frames, "loop"), false);
    for (pugi::xml_node frame = frames.child("frame"); frame; frame = frame.next_sibling("frame")) {
        const int f = readInt(frame, "StartFrame");
        const pugi::xml_node a = frame.child("Attributes");
        // Base keys go in first. Where keys writes the same value at f, the kind's own version is
        // therefore the one written last.
        applyBaseKeys(node, f, a);
        keys(f, a);
    }
}

// The start values of the plain and sprite kinds, in the order they are applied; sprite
// is the same node when it is a sprite node.
void applyParameters(ISceneNode* node, SpriteSceneNode* sprite, pugi::xml_node p) {
    // The scales have no default here, so a plain, sprite or text object without "scaleX" gets a
    // scale of 0, unlike a camera.
    node->setWorldPositionX(readFloat(p, "X"));
    node->setWorldPositionY(readFloat(p, "Y"));
    node->setPosZ(readFloat(p, "Z"));
    node->setRotation(readFloat(p, "angle"));
    node->setScaleX(readFloat(p, "scaleX"));
    node->setScaleY(readFloat(p, "scaleY"));
    node->setColor(readFloat(p, "R"), readFloat(p, "G"), readFloat(p, "B"), readFloat(p, "A"));
    if (sprite != nullptr) sprite->setBlendMode(readInt(p, "BlendMode"));
    node->setPivotPoint(readFloat(p, "PivotPointX"), readFloat(p, "PivotPointY"));
    node->setEnabled(readBool(p, "Enable"));
    // Set only when the file has it, which leaves the node's initial shear in place otherwise.
    if (p.attribute("shear00")) node->setShear(readShearElements(p));
    if (sprite != nullptr) {
        sprite->setStencilMode(readInt(p, "UseStencil"));
        sprite->setDistortion(readBool(p, "Distortion"));
    }
    node->setParallax(readParallax(p));
}

// A missing scale reads as 1: a camera of scale 0 would show nothing at all.
float readCameraScale(pugi::xml_node node, const char* name) {
    // Only absence gives 1; a "scaleX" of "0" in the file is still read as 0.
    return node.attribute(name) ? readFloat(node, name) : 1.0f;
}

V2 readCameraScales(pugi::xml_node node) {
    return V2(readCameraScale(node, "scaleX"), readCameraScale(node, "scaleY"));
}

// Where the sound and camera kinds stand; the sound kind spells its angle "Angle".
void applyPlacement(ISceneNode* node, pugi::xml_node p, const char* angle) {
    node->setWorldPositionX(readFloat(p, "X"));
    node->setWorldPositionY(readFloat(p, "Y"));
    node->setPosZ(readFloat(p, "Z"));
    // Attribute names are matched by case, so the caller has to pass the spelling its kind uses.
    node->setRotation(readFloat(p, angle));
    node->setPivotPoint(readFloat(p, "PivotPointX"), readFloat(p, "PivotPoint.y"));
    node->setEnabled(readBool(p, "Enable"));
}

// Text between tags also appears as nodes in pugixml, so walks over unnamed siblings use this to
// skip it.
bool isElement(pugi::xml_node node) { return node.type() == pugi::node_element; }

// A relative path that cannot climb out of the folder it is read from.
bool staysInsideFolder(const char* path) {
    // An empty name or one that starts at the root is refused outright; the loop then checks the
    // parts between slashes.
    if (path == nullptr || path[0] == '\0' || path[0] == '/') return false;
    const char* part = path;
    while (true) {
        const char* end = std::strchr(part, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - part) : std::strlen(part);
        // Only a part that is exactly ".." counts: "a/../b" is refused, but "a..b/c" passes.
        if (length == 2 && part[0] == '.' && part[1] == '.') return false;
        if (end == nullptr) return true;
        part = end + 1;
    }
}

}  // namespace

ISceneNode* loadScene(const char* logicalName) {
    // The loader is needed only during the call, since load empties its document before it
    // returns.
    SceneLoader loader;
    ISceneNode* root = nullptr;
    // load assigns root only after a successful parse, so a failure returns null.
    loader.load(logicalName, root);
    return root;
}

bool SceneLoader::parse(const char* logicalName) {
    std::unique_ptr<char[]> buffer;
    int32_t size = 0;
    pugi::xml_parse_result result;
    // The file system is asked first, and 0 means it delivered the bytes. Only if it fails is the
    // name tried as a path below the content directory.
    if (QN::FileSystem::getInstance()->readFile(buffer, logicalName, "default", &size) == 0) {
        // load_buffer works on its own copy of the text, so buffer may be freed when parse returns
        // while the document stays valid.
        result = mDocument.load_buffer(buffer.get(), static_cast<size_t>(size));
    } else if (staysInsideFolder(logicalName)) {
        const std::string path = QN::FileSystem::getContentDirectory() + logicalName;
        result = mDocument.load_file(path.c_str());
    } else {
        QN::log("Failed to load scene %s: no such file", logicalName);
        return false;
    }
    // Handled apart from other errors because a missing file has no parse position to report.
    if (result.status == pugi::status_file_not_found) {
        QN::log("Failed to load scene %s: no such file", logicalName);
        return false;
    }
    // The result is false for any status other than ok, so text cut off in the middle of an
    // element is refused as a whole.
    if (!result) {
        QN::log("Failed to load scene %s: %s at offset %i", logicalName, result.description(),
                static_cast<int>(result.offset));
        return false;
    }
    // A document without a root element has the name "" here and fails the comparison like a wrong
    // one.
    if (std::strcmp(mDocument.document_element().name(), "Scene") != 0) {
        QN::log("Failed to load scene %s: the document element is not \"Scene\"", logicalName);
        return false;
    }
    return true;
}

bool SceneLoader::load(const char* logicalName, ISceneNode*& root) {
    if (logicalName == nullptr) return false;
    const bool parsed = parse(logicalName);
    if (!parsed) {
        // A failed parse can leave part of a document behind. It is dropped, and the caller's root
        // has not been touched yet.
        mDocument.reset();
        return false;
    }
    // With a root passed in, the objects are added to it and it keeps its name; only its file name
    // changes.
    if (root == nullptr) {
        root = new ISceneNode();
        root->setName(logicalName);
    }
    root->setFileName(logicalName);
    const pugi::xml_node scene = mDocument.document_element();
    mDepth = 0;
    for (pugi::xml_node object = scene.child("Object"); object; object = object.next_sibling("Object")) {
        readObject(object, root);
    }
    // Follows the objects, so that the root's markers can find the nodes just added.
    readMarkers(root, scene);
    // Runs once objects and markers are all in place, with no time passing.
    root->update(0.0f);
    // From here on scene and other handles into the document are invalid, so nothing may read XML
    // after this line.
    mDocument.reset();
    addLoadedRoot(root);
    return true;
}

void SceneLoader::readObject(pugi::xml_node element, ISceneNode* parent) {
    // Objects directly under the scene are read at depth 0, so 200 levels fit, 0 to 199. An object
    // at depth 200 is left out along with all below it.
    if (mDepth >= kMaxDepth) {
        QN::log("Scene objects nested deeper than %i levels are left out", kMaxDepth);
        return;
    }
    const std::string type = readString(element, "type");
    // The match is exact. A missing or unknown type, even "sprite" in lower case, gives a plain
    // node, so its children are still loaded.
    ISceneNode* node = type == "Sprite"        ? readSpriteNode(element)
                       : type == "Sound"       ? readSoundNode(element)
                       : type == "Text"        ? readTextNode(element)
                       : type == "ParticleFX"  ? readParticleNode(element)
                       : type == "MovieCamera" ? readMovieCamera(element)
                                               : readPlainNode(element);
    // A reader that returns null drops the object's children and markers too, because there is no
    // node to attach them to. Its siblings are still read.
    if (node == nullptr) return;
    // The node joins its parent before its own children are read, so the tree is linked from the
    // top down.
    parent->addChild(node, true);
    // Counts only while the children are read and is taken back afterwards, so siblings all start
    // at the same depth.
    ++mDepth;
    // The first child must be an "Object"; after it, sibling elements of any name are taken.
    for (pugi::xml_node child = element.child("Childs").child("Object"); child; child = child.next_sibling()) {
        if (isElement(child)) readObject(child, node);
    }
    --mDepth;
    // Has to follow the children, since the entries of this node's markers are looked up from it
    // by path or name.
    readMarkers(node, element);
}

ISceneNode* SceneLoader::readPlainNode(pugi::xml_node element) {
    ISceneNode* node = new ISceneNode();
    node->setName(readString(element, "name"));
    applyParameters(node, nullptr, element.child("Parameters"));
    // The frame's values are passed along once more, this time with the shear from readShear, so a
    // frame without "shear00" gets the identity.
    readKeyFrames(node, element, [&](int f, pugi::xml_node a) {
        node->setKeyFrameValues(f, readFloat(a, "X"), readFloat(a, "Y"), readFloat(a, "Z"), readFloat(a, "angle"),
                                readFloat(a, "scaleX"), readFloat(a, "scaleY"), readColor(a),
                                readPair(a, "PivotPointX", "PivotPointY"), readShear(a, a));
    });
    return node;
}

ISceneNode* SceneLoader::readSpriteNode(pugi::xml_node element) {
    const std::string file = readString(element, "filename");
    const std::string table = readString(element, "tablename");
    SpriteSceneNode* node = new SpriteSceneNode();
    // The table name "default" marks a file that is loaded directly as an image. With another name
    // both file and table are needed to find the sprite.
    if (table == "default") {
        node->loadImage(file.c_str());
    } else {
        node->loadSprite(file.c_str(), table.c_str());
    }
    // Tested before any other setup. The node has no parent yet, so it must be deleted here;
    // returning null makes readObject skip the object.
    if (!node->hasSprite()) {
        delete node;
        if (table == "default") {
            QN::log("Failed to create sprite from %s", file.c_str());
        } else {
            QN::log("Failed to create sprite from %s %s", file.c_str(), table.c_str());
        }
        return nullptr;
    }
    node->setName(readString(element, "name"));
    const pugi::xml_node p = element.child("Parameters");
    applyParameters(node, node, p);
    // An image loaded directly has no table to read a frame animation from.
    if (table != "default") node->readFrameAnimation(table.c_str(), 0, 0, 1);
    readKeyFrames(node, element, [&](int f, pugi::xml_node a) {
        int frameIndex = readInt(a, "frameIndex");
        // An index past the end falls back to the first frame: with 8 frames, 7 stays and 8
        // becomes 0.
        if (frameIndex >= node->getFrameCount()) frameIndex = 0;
        node->setKeyFrameValues(readFloat(a, "X"), readFloat(a, "Y"), readFloat(a, "Z"), readFloat(a, "angle"),
                                readFloat(a, "scaleX"), readFloat(a, "scaleY"), readColor(a), readInt(a, "BlendMode"),
                                readPair(a, "PivotPointX", "PivotPointY"), frameIndex, readPair(a, "texX", "texY"),
                                readShear(p, a), readBool(a, "animFrameIndex"), f);
    });
    return node;
}

ISceneNode* SceneLoader::readSoundNode(pugi::xml_node element) {
    SoundSceneNode* node = new SoundSceneNode();
    node->setName(readString(element, "name"));
    const pugi::xml_node p = element.child("Parameters");
    const std::string file = readString(element, "filename");
    // An object that names no file is still kept as a node, with its volume, placement and keys.
    if (!file.empty()) node->setSound(file, readInt(p, "SoundGroup"));
    node->setVolume(readFloat(p, "Volume"));
    node->setPlayValue(readBool(p, "Playing"));
    node->setEnabled(readBool(p, "Enable"));
    applyPlacement(node, p, "Angle");
    node->setFading(readBool(p, "fading"));
    node->setPriority(readInt(p, "priority"));
    node->setParallax(readParallax(p));
    readKeyFrames(node, element, [&](int f, pugi::xml_node a) {
        // The key call below has no color argument, so the frame's color is put on the node before
        // it.
        node->setColor(readColor(a));
        node->setKeyFrameValues(readInt(a, "playSound"), readFloat(a, "Volume"), f);
    });
    // The frames above leave the last key's color on the node, so the start color is set at the
    // very end.
    node->setColor(readColor(p));
    return node;
}

ISceneNode* SceneLoader::readParticleNode(pugi::xml_node element) {
    ParticleSceneNode* node = new ParticleSceneNode();
    // Without an effect the node is still read, and draws nothing.
    node->loadEffect(readString(element, "filename"));
    // From here on the object is read the same way with or without an effect, so its children and
    // markers are not lost.
    node->setName(readString(element, "name"));
    const pugi::xml_node p = element.child("Parameters");
    node->setWorldPositionX(readFloat(p, "X"));
    node->setWorldPositionY(readFloat(p, "Y"));
    node->setPosZ(readFloat(p, "Z"));
    node->setEmitCoef(readFloat(p, "emitCoef"));
    // Start pivot values in the file are not used for this kind; only its key frames carry a
    // pivot.
    node->setPivotPoint(0.0f, 0.0f);
    node->setEnabled(readBool(p, "Enable"));
    node->setStencil(readBool(p, "Stencil"));
    node->setDistortion(readBool(p, "Distortion"));
    node->setParallax(readParallax(p));
    readKeyFrames(node, element, [&](int f, pugi::xml_node a) {
        // Unlike the plain kind, no angle, scale or color is passed here, only position, emission,
        // pivot and the play value.
        node->setKeyFrameValues(readFloat(a, "X"), readFloat(a, "Y"), readFloat(a, "Z"), readFloat(a, "emitCoef"),
                                readPair(a, "PivotPointX", "PivotPointY"), readInt(a, "play"), f);
    });
    // Each channel is the value's low byte: 255 is opaque white.
    const uint8_t c = p.attribute("color") ? static_cast<uint8_t>(readInt(p, "color") & 0xFF) : 0xFF;
    // One number drives all four channels, alpha included: 384 has the low byte 128, which gives
    // (128, 128, 128, 128).
    node->setColor(QN::Color(c, c, c, c));
    return node;
}

ISceneNode* SceneLoader::readMovieCamera(pugi::xml_node element) {
    MovieCamera* node = new MovieCamera();
    node->setName(readString(element, "name"));
    const pugi::xml_node p = element.child("Parameters");
    applyPlacement(node, p, "angle");
    node->setParallaxCoef(readFloat(p, "parallaxCoef"));
    // The same helper serves the start values and the frames below, so a missing scale means 1 in
    // both.
    const V2 scale = readCameraScales(p);
    node->setScaleX(scale.x);
    node->setScaleY(scale.y);
    // Two spellings are accepted, and "ParallaxEnabled" wins when it is present, even if it is
    // false. With neither, a camera's parallax is off, while for the other kinds readParallax
    // turns it on.
    node->setParallax(p.attribute("ParallaxEnabled") ? readBool(p, "ParallaxEnabled") : readBool(p, "parallaxEnable"));
    readKeyFrames(node, element, [&](int f, pugi::xml_node a) {
        node->setKeyFrameValues(readPair(a, "X", "Y"), readFloat(a, "angle"), readCameraScales(a), f);
    });
    // Must come after the key frames, because addActivationFrame takes only frames at which the
    // camera already has a key.
    const pugi::xml_node activations = element.child("Activationframes");
    for (pugi::xml_node a = activations.child("Attribute"); a; a = a.next_sibling("Attribute")) {
        node->addActivationFrame(readInt(a, "startFrame"));
    }
    return node;
}

ISceneNode* SceneLoader::readTextNode(pugi::xml_node element) {
    // Starts with empty text; the real text is set once the shared start values are in.
    TextSceneNode* node = new TextSceneNode(readString(element, "filename"), std::u16string());
    node->setName(readString(element, "name"));
    const pugi::xml_node p = element.child("Parameters");
    applyParameters(node, nullptr, p);
    // The attribute holds narrow text, while the node stores UTF-16 units.
    node->setWideText(QN::toWideString(readString(p, "Text")));
    node->setWordWrap(readBool(p, "WordWrap"));
    node->setClipping(readBool(p, "Clipping"));
    node->setLocalized(readBool(p, "LocaleEnable"));
    node->setPixelSnap(readBool(p, "PixelPrec"));
    node->setXCoeff(readFloat(p, "XCoeff"));
    node->setYCoeff(readFloat(p, "YCoeff"));
    // The alignments are read as unsigned so that a value with the top bit set keeps its bits
    // instead of being limited to the signed range.
    node->setVAlign(readUnsignedAsInt(p, "VAlign"));
    node->setHAlign(readUnsignedAsInt(p, "HAlign"));
    node->setTextArea(readPair(p, "TextAreaX", "TextAreaY"));
    node->setClipLT(readPair(p, "ClipRect0", "ClipRect1"));
    node->setClipRB(readPair(p, "ClipRect2", "ClipRect3"));
    node->setMaxChar(readInt(p, "MaxChar"));
    node->setPreset(readString(p, "Preset"), readBool(p, "UsePreset"));
    node->setStencil(readBool(p, "Stencil"));
    node->setDistortion(readBool(p, "Distortion"));
    const pugi::xml_node frames = element.child("frames");
    node->setLooped(readBool(frames, "loop"), false);
    // Text frames do not go through readKeyFrames: one record holds base and text values together,
    // so each frame is applied in a single call. The record is shared by all frames, so a field
    // added to this loop must be set on every pass, or it keeps the previous frame's value.
    TextFrameData record;
    for (pugi::xml_node frame = frames.child("frame"); frame; frame = frame.next_sibling("frame")) {
        const int f = readInt(frame, "StartFrame");
        const pugi::xml_node a = frame.child("Attributes");
        readBaseKeys(a, record);
        // Replaces the shear that readBaseKeys has just stored, so it has to come after that call.
        // When "Parameters" has no "shear00", the frame gets the identity.
        record.shear = readShear(p, a);
        record.xcoeff = readFloat(a, "XCoeff");
        record.ycoeff = readFloat(a, "YCoeff");
        record.valign = readUnsignedAsInt(a, "VAlign");
        record.halign = readUnsignedAsInt(a, "HAlign");
        record.maxChar = readInt(a, "MaxChar");
        record.textArea = readPair(a, "TextAreaX", "TextAreaY");
        record.clipLT = readPair(a, "ClipRect0", "ClipRect1");
        record.clipRB = readPair(a, "ClipRect2", "ClipRect3");
        // Applied inside the loop, before the next frame overwrites the record.
        node->applyFrameData(f, &record);
    }
    return node;
}

void SceneLoader::readMarkers(ISceneNode* node, pugi::xml_node element) {
    const pugi::xml_node markers = element.child("markers");
    // Marker elements may have any name; only the text between them is skipped.
    for (pugi::xml_node marker = markers.first_child(); marker; marker = marker.next_sibling()) {
        if (isElement(marker)) readMarker(marker, node);
    }
}

void SceneLoader::readMarker(pugi::xml_node markerElement, ISceneNode* node) {
    // Without a "name" element pugixml supplies "", so the marker is still created, with an empty
    // name.
    Marker* marker = new Marker(markerElement.child("name").text().get());
    for (pugi::xml_node entry = markerElement.child("playList").first_child(); entry; entry = entry.next_sibling()) {
        if (!isElement(entry)) continue;
        // A "path" attribute takes precedence over "name". Both searches start at the node that
        // owns the marker and happen now, so nodes added later are not found.
        ISceneNode* target = entry.attribute("path") ? node->findByPath(entry.attribute("path").value())
                                                     : node->findChild(readString(entry, "name"));
        marker->addEntry(target, readInt(entry, "from"), readInt(entry, "to"), readBool(entry, "recursive"),
                         readBool(entry, "looped"));
    }
    // The marker is handed over only when its play list is complete, and the loader keeps no
    // pointer to it.
    node->addMarker(marker);
}

}  // namespace SG

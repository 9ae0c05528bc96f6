/*
 * Fills one flat trigger record from the XML entry the reader stands on. Nothing here fails: the
 * helpers turn a missing or unreadable key into a fallback value, and read() chooses the fallback
 * for each key. The trigger classes later copy their own fields out of the record in
 * initFromDescription, so the fallbacks decide how a trigger with a sparse entry behaves.
 */
#include "game_state/trigger_description.h"

#include "foundation/log_system.h"
#include "data_readers/xml_data_reader.h"

namespace HOG {

namespace {

// A missing key reads as whenMissing.
std::string readText(QN::XmlDataReader& reader, const char* key) {
    // The value counts only when the reader reports success, so whatever a failed read leaves in
    // it is dropped.
    std::string value;
    return reader.getString(key, &value) ? value : std::string();
}
// Callers pass -1 where 0 could be a real id or index; the others keep 0.
int32_t readInt(QN::XmlDataReader& reader, const char* key, int32_t whenMissing = 0) {
    int value = 0;
    return reader.getInt(key, &value) ? value : whenMissing;
}
float readFloat(QN::XmlDataReader& reader, const char* key) {
    float value = 0.0f;
    return reader.getFloat(key, &value) ? value : 0.0f;
}
QN::Vector2<float> readVector(QN::XmlDataReader& reader, const char* key) {
    QN::Vector2<float> value(0.0f, 0.0f);
    return reader.getVector2(key, &value) ? value : QN::Vector2<float>(0.0f, 0.0f);
}
bool readBool(QN::XmlDataReader& reader, const char* key, bool whenMissing) {
    bool value = false;
    return reader.getBool(key, &value) ? value : whenMissing;
}

}  // namespace

// Every field but viewId is assigned, so a record can be read into again without reset(); viewId
// keeps what it had.
void TriggerDescription::read(QN::XmlDataReader& reader) {
    type = readInt(reader, "type");
    triggerID = readInt(reader, "triggerID");
    center = readVector(reader, "center");
    size = readVector(reader, "size");
    angle = readFloat(reader, "angle");
    enabled = readInt(reader, "enabled");
    cursorType = readInt(reader, "cursorType");
    dead = readInt(reader, "dead");
    backlightParticleFX = readText(reader, "backlightParticleFX");
    debug = readInt(reader, "debug");
    // The fallback looks at type, so type has to be read first: an entry of type 4 without this
    // key gets false, one of type 3 gets true.
    useByHints = readBool(reader, "useByHints", type != 4);
    highlight = readBool(reader, "highlight", false);
    highlightAnimation = readInt(reader, "highlightAnimation", -1);
    sceneObjectTriggerSceneNode = readText(reader, "sceneObjectTriggerSceneNode");
    targetLocation = readText(reader, "targetLocation");
    singleUse = readBool(reader, "singleUse", false);
    transitionTriggerItemSceneNode = readText(reader, "transitionTriggerItemSceneNode");
    // wakeFollowUp takes a negative id as no follow-up, while 0 would be looked up as a trigger.
    transitionTriggerRelativeTrigger = readInt(reader, "transitionTriggerRelativeTrigger", -1);
    itemTriggerItemName = readText(reader, "itemTriggerItemName");
    itemTriggerApplicableItemName = readText(reader, "itemTriggerApplicableItemName");
    // ItemTrigger asks for an object only when this id is above 0, so a missing key means no
    // object.
    itemTriggerApplicableObjectID = readInt(reader, "itemTriggerApplicableObjectID");
    itemTriggerAnimation = readText(reader, "itemTriggerAnimation");
    itemTriggerItemSceneNode = readText(reader, "itemTriggerItemSceneNode");
    itemTriggerMessage = readText(reader, "itemTriggerMessage");
    itemTriggerDelay = readFloat(reader, "itemTriggerDelay");
    for (int i = 0; i < 2; ++i) {
        // The index is part of the key, itemTriggerWrongItemApplied0 and then 1. The formatted
        // string is a temporary that lives until the call has returned, long enough for c_str().
        itemTriggerWrongItemApplied[i] = readText(reader, QN::formatString("itemTriggerWrongItemApplied%i", i).c_str());
        itemTriggerWrongItemAppliedMessage[i] =
            readText(reader, QN::formatString("itemTriggerWrongItemAppliedMessage%i", i).c_str());
    }
    itemTriggerRelativeTrigger = readInt(reader, "itemTriggerRelativeTrigger", -1);
    itemTriggerEnableAnimationNodes = readBool(reader, "itemTriggerEnableAnimationNodes", true);
    animTriggerAnimation = readText(reader, "animTriggerAnimation");
    animTriggerEnableAnimationNodes = readBool(reader, "animTriggerEnableAnimationNodes", true);
    animTriggerPlayReverse = readBool(reader, "animTriggerPlayReverse", false);
    animTriggerRelativeTrigger = readInt(reader, "animTriggerRelativeTrigger", -1);
    animTriggerDelay = readFloat(reader, "animTriggerDelay");
    animTriggerMultipleUse = readBool(reader, "animTriggerMultipleUse", false);
    animTriggerUsedByHints = readBool(reader, "animTriggerUsedByHints", false);
    animTriggerItemSceneNode = readText(reader, "animTriggerItemSceneNode");
    HOSItemTriggerItemSceneNode = readText(reader, "HOSItemTriggerItemSceneNode");
    HOSItemTriggerPartOfGroup = readInt(reader, "HOSItemTriggerPartOfGroup", -1);
    HOSItemTriggerRelativeTriggersStr = readText(reader, "HOSItemTriggerRelativeTriggersStr");
    for (int i = 0; i < 3; ++i) flags[i] = readInt(reader, QN::formatString("flag%i", i).c_str());
}

}  // namespace HOG

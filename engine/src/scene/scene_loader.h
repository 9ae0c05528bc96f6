#pragma once

#include <pugixml.hpp>

namespace SG {

class ISceneNode;

// A scene file as a new tree under a plain root named after the logical name, or null
// (with a log line) when the file is missing, does not parse or has no "Scene". The
// caller owns the tree.
ISceneNode* loadScene(const char* logicalName);

// Reads one scene file into a node tree. The parsed document lives only during load.
class SceneLoader {
public:
    // With root null a new plain root is made; on failure root is left as it was.
    bool load(const char* logicalName, ISceneNode*& root);

private:
    bool parse(const char* logicalName);
    void readObject(pugi::xml_node element, ISceneNode* parent);
    ISceneNode* readPlainNode(pugi::xml_node element);
    ISceneNode* readSpriteNode(pugi::xml_node element);
    ISceneNode* readSoundNode(pugi::xml_node element);
    ISceneNode* readTextNode(pugi::xml_node element);
    ISceneNode* readParticleNode(pugi::xml_node element);
    ISceneNode* readMovieCamera(pugi::xml_node element);
    void readMarkers(ISceneNode* node, pugi::xml_node element);
    void readMarker(pugi::xml_node markerElement, ISceneNode* node);

    pugi::xml_document mDocument;
    // How deep in "Childs" the object being read stands.
    int mDepth = 0;
};

}  // namespace SG

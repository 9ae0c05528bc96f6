// worldgen DESCRIPTION KIND OUTPUT [VIEW]
// Writes one file of the demo world from its description: "views_xml", "neighbours_xml",
// "views_lua", "sprites_lua", or "scene" or "extension" (its configuration) for one view,
// so that every name, id and handler
// in them comes from the same lines. "views_lua" ends with the story scripts that the
// description names, which hang their handlers on the generated ones by view name,
// trigger id and event.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kWorkspaceWidth = 1366;
constexpr int kWorkspaceHeight = 768;

struct Trigger {
    int type = 0;
    int id = 0;
    float x = 0, y = 0, width = 0, height = 0;
    std::string target;
    std::string glow;
    bool disabled = false;
    bool dead = false;
    // Further description keys of the trigger's class, in order.
    std::vector<std::pair<std::string, std::string>> keys;
};

// A sprite of the view's scene, painted in one colour by imagegen; an animation moves
// some of its attributes through its key frames: "frames 24" keys frames 0 and 24, "frames
// 0,10,20" keys those, and each animated attribute has one value per key frame.
struct Node {
    std::string name;
    int width = 0, height = 0;
    float x = 0, y = 0, z = 0;
    bool hidden = false;
    // The holder whose child it is; empty at the top of the scene.
    std::string holder;
    std::vector<int> keyFrames;
    std::vector<std::pair<std::string, std::vector<float>>> animated;
};

// A plain node without a picture that holds nodes, which show, hide and move with it; its
// key frames may move it (X and Y only: it has no size to turn or scale about).
struct Holder {
    std::string name;
    float z = 0;
    // Its place in the view, and the holder it lies in (empty at the top of the scene).
    float x = 0, y = 0;
    std::string holder;
    std::vector<int> keyFrames;
    std::vector<std::pair<std::string, std::vector<float>>> animated;
};

// A line of translated text in the view's scene, transparent until a marker fades it in.
struct Text {
    std::string name;
    float x = 0, y = 0, width = 0, height = 0;
    std::string key;
    int fadeFrames = 0;
};

// A named play list on the scene's root: one node's frames from one to another.
struct Marker {
    std::string name;
    std::string node;
    int from = 0, to = 0;
};

// A stage of the view's extension: a quest's trigger and briefing ("-" none), or a
// dialog's marker and whether it waits for the script.
struct Stage {
    std::string first;
    std::string second;
};

struct View {
    std::string name;
    int id = 0;
    bool closeup = false;
    int width = 0, height = 0;
    std::vector<std::string> neighbours;
    std::vector<Trigger> triggers;
    std::vector<Node> nodes;
    std::vector<Holder> holders;
    std::vector<Text> texts;
    std::vector<Marker> markers;
    std::vector<Stage> stages;
    // The view's own window: its UI script and table.
    std::string uiFile, uiTable;
    // The extension's class, and the keys of its configuration file in order.
    std::string extension;
    std::vector<std::pair<std::string, std::string>> config;

    // Names in logical names and Lua: '-' becomes '_'.
    std::string stem() const {
        std::string out = name;
        for (char& c : out) c = c == '-' ? '_' : c;
        return out;
    }
    // Close-ups sit in the middle of the workspace.
    int left() const { return closeup ? (kWorkspaceWidth - width) / 2 : 0; }
    int top() const { return closeup ? (kWorkspaceHeight - height) / 2 : 0; }
};

bool fail(const std::string& message) {
    std::cerr << "worldgen: " << message << "\n";
    return false;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) {
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

// The attributes a node's key frames can move.
bool animatable(const std::string& key) {
    for (const char* name : {"X", "Y", "A", "R", "G", "B", "scaleX", "scaleY", "angle"}) {
        if (key == name) return true;
    }
    return false;
}

// A "frames" or "anim" word and its values, into the key frames or the animated keys;
// false when the word is neither or its values are incomplete.
bool parseAnimationWord(const std::string& key, std::istringstream& words, const std::string& where,
                        std::vector<int>& keyFrames,
                        std::vector<std::pair<std::string, std::vector<float>>>& animated) {
    // A list of numbers, comma separated; false on anything else.
    auto numbers = [](const std::string& text, std::vector<float>& out) {
        out.clear();
        for (const std::string& part : split(text, ',')) {
            char* end = nullptr;
            out.push_back(std::strtof(part.c_str(), &end));
            if (end == part.c_str() || *end != '\0') return false;
        }
        return !out.empty();
    };
    std::string first, second;
    std::vector<float> values;
    if (key == "frames" && (words >> first) && numbers(first, values)) {
        keyFrames.clear();
        if (values.size() == 1) values.insert(values.begin(), 0.0f);
        for (float f : values) keyFrames.push_back(static_cast<int>(f));
        for (size_t i = 1; i < keyFrames.size(); ++i) {
            if (keyFrames[i] <= keyFrames[i - 1]) return fail(where + "key frames must grow");
        }
        return true;
    }
    if (key == "anim" && (words >> first) && animatable(first) && (words >> second) && numbers(second, values)) {
        // Two plain values: from and to.
        std::string to;
        if (values.size() == 1) {
            std::vector<float> last;
            if (!(words >> to) || !numbers(to, last) || last.size() != 1) {
                return fail(where + "anim KEY FROM TO or anim KEY V0,V1,...");
            }
            values.push_back(last[0]);
        }
        animated.push_back({first, values});
        return true;
    }
    return fail(where + "unknown or incomplete '" + key + "'");
}

// Key frames and animated keys agree: both or neither, one value a key frame each.
bool checkAnimation(const std::string& where, const std::vector<int>& keyFrames,
                    const std::vector<std::pair<std::string, std::vector<float>>>& animated) {
    if (animated.empty() != keyFrames.empty()) return fail(where + "an animation needs 'frames' and 'anim'");
    for (const auto& entry : animated) {
        if (entry.second.size() != keyFrames.size())
            return fail(where + "one value of " + entry.first + " a key frame");
    }
    return true;
}

bool parseNode(std::istringstream& words, const std::string& where, Node& node) {
    std::string colour;
    if (!(words >> node.name >> node.width >> node.height >> colour >> node.x >> node.y >> node.z)) {
        return fail(where + "node NAME WIDTH HEIGHT COLOUR X Y Z");
    }
    std::string key;
    while (words >> key) {
        if (key == "hidden") {
            node.hidden = true;
        } else if (key == "in" && (words >> node.holder)) {
        } else if (!parseAnimationWord(key, words, where, node.keyFrames, node.animated)) {
            return false;
        }
    }
    return checkAnimation(where, node.keyFrames, node.animated);
}

bool parse(const std::string& path, std::vector<View>& views, std::vector<std::string>& scripts) {
    std::ifstream in(path);
    if (!in) return fail("cannot read " + path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == '#') continue;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (word == "view") {
            View view;
            std::string kind, colour;
            if (!(words >> view.name >> view.id >> kind >> view.width >> view.height >> colour)) {
                return fail(where + "view NAME ID KIND WIDTH HEIGHT COLOUR");
            }
            if (kind != "location" && kind != "closeup") return fail(where + "kind is location or closeup");
            view.closeup = kind == "closeup";
            std::string key;
            while (words >> key) {
                std::string value;
                if (key == "ui") {
                    if (!(words >> view.uiFile >> view.uiTable)) return fail(where + "ui SCRIPT TABLE");
                    continue;
                }
                if (!(words >> value) || (key != "neighbours" && key != "extension")) {
                    return fail(where + "unknown '" + key + "'");
                }
                if (key == "neighbours") view.neighbours = split(value, ',');
                if (key == "extension") view.extension = value;
            }
            views.push_back(view);
        } else if (word == "trigger") {
            if (views.empty()) return fail(where + "a trigger before any view");
            Trigger trigger;
            if (!(words >> trigger.type >> trigger.id >> trigger.x >> trigger.y >> trigger.width >> trigger.height)) {
                return fail(where + "trigger TYPE ID X Y WIDTH HEIGHT");
            }
            std::string key;
            while (words >> key) {
                if (key == "disabled") {
                    trigger.disabled = true;
                } else if (key == "dead") {
                    trigger.dead = true;
                } else if (key == "target" && (words >> trigger.target)) {
                } else if (key == "glow" && (words >> trigger.glow)) {
                } else if (key == "set") {
                    std::pair<std::string, std::string> entry;
                    if (!(words >> entry.first >> entry.second)) return fail(where + "set KEY VALUE");
                    trigger.keys.push_back(entry);
                } else {
                    return fail(where + "unknown '" + key + "'");
                }
            }
            views.back().triggers.push_back(trigger);
        } else if (word == "node") {
            if (views.empty()) return fail(where + "a node before any view");
            Node node;
            if (!parseNode(words, where, node)) return false;
            views.back().nodes.push_back(node);
        } else if (word == "holder") {
            if (views.empty()) return fail(where + "a holder before any view");
            Holder holder;
            if (!(words >> holder.name >> holder.z)) return fail(where + "holder NAME Z [at X Y] [in HOLDER]");
            std::string key;
            while (words >> key) {
                if (key == "at" && (words >> holder.x >> holder.y)) continue;
                if (key == "in" && (words >> holder.holder)) {
                    // Only a holder written before it, so holders never hold each other round.
                    bool known = false;
                    for (const Holder& outer : views.back().holders) known = known || outer.name == holder.holder;
                    if (known) continue;
                    return fail(where + "holder " + holder.name + " in no holder " + holder.holder + " before it");
                }
                if (key != "frames" && key != "anim")
                    return fail(where + "holder NAME Z [at X Y] [in HOLDER] [frames ...]");
                if (!parseAnimationWord(key, words, where, holder.keyFrames, holder.animated)) return false;
            }
            if (!checkAnimation(where, holder.keyFrames, holder.animated)) return false;
            for (const auto& entry : holder.animated) {
                if (entry.first != "X" && entry.first != "Y")
                    return fail(where + "a holder's frames move only X and Y");
            }
            views.back().holders.push_back(holder);
        } else if (word == "text") {
            if (views.empty()) return fail(where + "a text before any view");
            Text text;
            if (!(words >> text.name >> text.x >> text.y >> text.width >> text.height >> text.key >> text.fadeFrames) ||
                text.fadeFrames <= 0) {
                return fail(where + "text NAME X Y WIDTH HEIGHT KEY FADE_FRAMES");
            }
            views.back().texts.push_back(text);
        } else if (word == "marker") {
            if (views.empty()) return fail(where + "a marker before any view");
            Marker marker;
            if (!(words >> marker.name >> marker.node >> marker.from >> marker.to)) {
                return fail(where + "marker NAME NODE FROM TO");
            }
            views.back().markers.push_back(marker);
        } else if (word == "stage") {
            if (views.empty() || views.back().extension.empty())
                return fail(where + "stage of a view without extension");
            Stage stage;
            if (!(words >> stage.first)) return fail(where + "stage WORD [WORD]");
            words >> stage.second;
            views.back().stages.push_back(stage);
        } else if (word == "config") {
            if (views.empty() || views.back().extension.empty())
                return fail(where + "config of a view without extension");
            std::pair<std::string, std::string> entry;
            if (!(words >> entry.first >> entry.second)) return fail(where + "config KEY VALUE");
            views.back().config.push_back(entry);
        } else if (word == "script") {
            std::string file;
            if (!(words >> file)) return fail(where + "script FILE");
            const size_t slash = path.find_last_of('/');
            scripts.push_back(slash == std::string::npos ? file : path.substr(0, slash + 1) + file);
        } else {
            return fail(where + "unknown line '" + word + "'");
        }
    }
    // Every name must point somewhere.
    std::map<std::string, int> ids;
    for (const View& view : views) {
        if (!ids.emplace(view.name, view.id).second) return fail("view " + view.name + " twice");
    }
    std::map<std::string, int> nodes;
    for (const View& view : views) {
        for (const Node& node : view.nodes) {
            // Node names name their pictures too, so they are unique in the whole world.
            if (!nodes.emplace(node.name, view.id).second) return fail("node " + node.name + " twice");
            if (node.name == "far" || node.name == "near")
                return fail(view.name + ": node " + node.name + " is a layer");
            bool held = node.holder.empty();
            for (const Holder& holder : view.holders) held = held || holder.name == node.holder;
            if (!held) return fail(view.name + ": node " + node.name + " in no holder " + node.holder);
        }
        for (const Text& text : view.texts) {
            if (!nodes.emplace(text.name, view.id).second) return fail("node " + text.name + " twice");
        }
        for (const Marker& marker : view.markers) {
            bool found = false;
            for (const Node& node : view.nodes) found = found || node.name == marker.node;
            for (const Text& text : view.texts) found = found || text.name == marker.node;
            if (!found) return fail(view.name + ": marker " + marker.name + " plays no node " + marker.node);
        }
        // A stage names what its view has: a quest's trigger, a dialog's marker.
        for (const Stage& stage : view.stages) {
            bool found = false;
            if (view.extension == "DialogViewExtension") {
                for (const Marker& marker : view.markers) found = found || marker.name == stage.first;
            } else {
                for (const Trigger& trigger : view.triggers) found = found || std::to_string(trigger.id) == stage.first;
            }
            if (!found) return fail(view.name + ": stage " + stage.first + " names nothing of its view");
        }
        for (const std::string& name : view.neighbours) {
            if (ids.count(name) == 0) return fail(view.name + ": no view " + name);
        }
        for (const Trigger& trigger : view.triggers) {
            if (trigger.type == 2 && ids.count(trigger.target) == 0) {
                return fail(view.name + ": trigger " + std::to_string(trigger.id) + " leads to no view");
            }
        }
    }
    return true;
}

std::string key(const std::string& name, const std::string& value) { return "<" + name + " v=\"" + value + "\"/>"; }
std::string key(const std::string& name, int value) { return key(name, std::to_string(value)); }
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}
std::string vector(const std::string& name, float x, float y) {
    return "<" + name + " v0=\"" + number(x) + "\" v1=\"" + number(y) + "\"/>";
}
const char kXmlHead[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- Written by tools/worldgen from content/world/demo_world.txt. "
    "-->\n";

std::string viewsXml(const std::vector<View>& views) {
    std::string out = std::string(kXmlHead) + "<root>\n  <views>\n";
    for (size_t v = 0; v < views.size(); ++v) {
        const View& view = views[v];
        out += "    <v" + std::to_string(v) + ">" + key("name", view.name) + key("id", view.id) +
               key("type", view.closeup ? 1 : 0) + key("backgroundFile", "world_sprites_lua") +
               key("backgroundTable", view.stem()) + key("sceneFile", view.stem() + "_scene_xml") +
               vector("position", static_cast<float>(view.left()), static_cast<float>(view.top())) +
               vector("size", static_cast<float>(view.width), static_cast<float>(view.height)) +
               key("CloseViewOnOutsideAreaClick", view.closeup ? "true" : "false");
        if (!view.uiFile.empty()) out += key("uiFile", view.uiFile) + key("uiTable", view.uiTable);
        if (!view.extension.empty()) {
            out += key("extensionName", view.extension) + key("extensionConfigFile", view.stem() + "_extension_xml");
        }
        out += "\n      <areaTriggers>\n";
        for (size_t t = 0; t < view.triggers.size(); ++t) {
            const Trigger& trigger = view.triggers[t];
            out += "        <v" + std::to_string(t) + ">" + key("type", trigger.type) + key("triggerID", trigger.id) +
                   vector("center", trigger.x, trigger.y) + vector("size", trigger.width, trigger.height) +
                   key("enabled", trigger.disabled ? 0 : 1) + key("dead", trigger.dead ? 1 : 0) +
                   key("cursorType", trigger.type == 2 ? 4 : 1);
            if (!trigger.target.empty()) out += key("targetLocation", trigger.target);
            if (!trigger.glow.empty()) out += key("backlightParticleFX", trigger.glow);
            for (const auto& entry : trigger.keys) out += key(entry.first, entry.second);
            out += "</v" + std::to_string(t) + ">\n";
        }
        out += "      </areaTriggers>\n    </v" + std::to_string(v) + ">\n";
    }
    return out + "  </views>\n</root>\n";
}

std::string neighboursXml(const std::vector<View>& views) {
    std::string out = std::string(kXmlHead) + "<root>\n  <views>\n";
    for (size_t v = 0; v < views.size(); ++v) {
        out += "    <v" + std::to_string(v) + ">" + key("name", views[v].name) + "<neighbors>";
        for (size_t n = 0; n < views[v].neighbours.size(); ++n) {
            out +=
                "<v" + std::to_string(n) + ">" + key("name", views[v].neighbours[n]) + "</v" + std::to_string(n) + ">";
        }
        out += "</neighbors></v" + std::to_string(v) + ">\n";
    }
    return out + "  </views>\n</root>\n";
}

// The handlers each trigger class calls by name: "AT" or "TO" and the event; those whose
// answer the game reads have the answer of a story that says nothing (a Lua value).
struct Event {
    const char* infix;
    const char* name;
    const char* fallback = nullptr;
};
std::vector<Event> triggerEvents(int type) {
    switch (type) {
    case 0:
        return {{"AT", "onInit"},
                {"AT", "onLocationShowed"},
                {"AT", "onClick"},
                {"AT", "onMouseOver"},
                {"AT", "onMouseLeave"},
                {"AT", "onObjectApplied", "0"},
                {"AT", "onInventoryItemApplied", "0"},
                {"AT", "getApplicableItemNameScript", "\"0\""},
                {"AT", "canInteractHandlerScript", "0"}};
    case 1:
        return {{"TO", "onInit"},       {"TO", "onLocationShowed"}, {"TO", "onMouseOver"},
                {"TO", "onMouseLeave"}, {"AT", "onObjectToken"},    {"AT", "onObjectDropped"}};
    case 2:
        return {{"AT", "beforeActionDone"}};
    case 3:
        return {{"AT", "beforeActionDone"}, {"AT", "onActionDone"}};
    case 4:
        return {{"AT", "beforeAnimationPlayed"}, {"AT", "onAnimationPlayed"}};
    case 5:
        return {{"AT", "onActionDone"}, {"AT", "onActivatedInHOS"}};
    default:
        return {};
    }
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot read " + path);
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return true;
}

// Every handler the game calls exists and hands its call to the story's handler for the
// same view, trigger and event, when the story has one; without one, or when it answers
// nil, a handler whose answer the game reads gives its fallback.
bool viewsLua(const std::vector<View>& views, const std::vector<std::string>& scripts, std::string& out) {
    out =
        "-- Written by tools/worldgen from content/world/demo_world.txt: the views' handlers.\n"
        "-- demo_world.visits counts each view's activations; demo_world.active names the view\n"
        "-- shown now; demo_world.story holds what the story has done. A story script registers\n"
        "-- its handlers with demo_world.on(VIEW, TRIGGER, EVENT, FUNCTION) (TRIGGER nil for the\n"
        "-- view's own events); an event that no trigger calls is an error.\n"
        "demo_world = { visits = {}, active = nil, story = {}, handlers = {}, events = {} }\n"
        "local function key(view, trigger, event) return view .. \"/\" .. tostring(trigger) .. \"/\" .. event end\n"
        "function demo_world.on(view, trigger, event, handler)\n"
        "    local k = key(view, trigger, event)\n"
        "    if not demo_world.events[k] then error(\"no handler is called for \" .. k, 2) end\n"
        "    demo_world.handlers[k] = handler\n"
        "end\n"
        "function demo_world.call(view, trigger, event, ...)\n"
        "    local handler = demo_world.handlers[key(view, trigger, event)]\n"
        "    if handler then return handler(...) end\n"
        "end\n"
        "local function handler(view, trigger, event, fallback)\n"
        "    demo_world.events[key(view, trigger, event)] = true\n"
        "    return function(...)\n"
        "        local answer = demo_world.call(view, trigger, event, ...)\n"
        "        if answer == nil then return fallback end\n"
        "        return answer\n"
        "    end\n"
        "end\n";
    for (const View& view : views) {
        const std::string id = std::to_string(view.id);
        const std::string name = "\"" + view.name + "\"";
        out += "\nlocal " + view.stem() + "_activate = handler(" + name + ", nil, \"onActivate\")\n";
        out += "function __Generated_L" + id + "_onActivate()\n    demo_world.visits[" + name +
               "] = (demo_world.visits[" + name + "] or 0) + 1\n    demo_world.active = " + name + "\n    " +
               view.stem() + "_activate()\nend\n";
        out += "local " + view.stem() + "_deactivate = handler(" + name + ", nil, \"onDeactivate\")\n";
        out += "function __Generated_L" + id + "_onDeactivate()\n    if demo_world.active == " + name +
               " then demo_world.active = nil end\n    " + view.stem() + "_deactivate()\nend\n";
        if (!view.extension.empty()) {
            out += "__GeneratedL" + id + "_onViewExtensionFinished = handler(" + name +
                   ", nil, \"onViewExtensionFinished\")\n";
        }
        for (const Trigger& trigger : view.triggers) {
            const std::string tid = std::to_string(trigger.id);
            for (const Event& event : triggerEvents(trigger.type)) {
                out += "__Generated_L" + id + event.infix + tid + "_" + event.name + " = handler(" + name + ", " + tid +
                       ", \"" + event.name + "\"" +
                       (event.fallback != nullptr ? std::string(", ") + event.fallback : "") + ")\n";
            }
        }
    }
    for (const std::string& path : scripts) {
        std::string text;
        if (!readFile(path, text)) return false;
        out += "\n-- " + path.substr(path.find_last_of('/') + 1) + "\n" + text;
    }
    return true;
}

std::string spritesLua(const std::vector<View>& views) {
    std::string out = "-- Written by tools/worldgen from content/world/demo_world.txt: one background per view.\n";
    for (const View& view : views) {
        const std::string w = std::to_string(view.width), h = std::to_string(view.height);
        out += view.stem() + " = {\n    Image0 = \"" + view.stem() + "_background_png\",\n    SrcRect0 = { 0, 0, " + w +
               ", " + h + " },\n    Size = { " + w + ", " + h + " },\n}\n";
    }
    return out;
}

// A far layer below depth 0 and a near one above it, plain nodes that draw nothing of their
// own, and the view's own nodes, each a picture of its own name, the held ones inside their
// holders.
std::string sceneXml(const View& view) {
    auto attributes = [](float x, float y, float z, float scaleX, float scaleY, float alpha) {
        return "X=\"" + number(x) + "\" Y=\"" + number(y) + "\" Z=\"" + number(z) + "\" scaleX=\"" + number(scaleX) +
               "\" scaleY=\"" + number(scaleY) + "\" R=\"1\" G=\"1\" B=\"1\" A=\"" + number(alpha) + "\"";
    };
    // A node's attributes at one key frame: each animated one overrides the rest value, and
    // a turning node turns about its middle.
    auto keyAttributes = [&](const Node& node, size_t k, std::pair<float, float> shift) {
        std::map<std::string, float> at = {{"X", node.x},      {"Y", node.y},      {"A", 1.0f},
                                           {"R", 1.0f},        {"G", 1.0f},        {"B", 1.0f},
                                           {"scaleX", 1.0f},   {"scaleY", 1.0f},   {"angle", 0.0f}};
        bool turns = false;
        for (const auto& entry : node.animated) {
            at[entry.first] = entry.second[k];
            turns = turns || entry.first == "angle";
        }
        std::string text = "X=\"" + number(at["X"] - shift.first) + "\" Y=\"" + number(at["Y"] - shift.second) +
                           "\" Z=\"" + number(node.z) +
                           "\" scaleX=\"" + number(at["scaleX"]) + "\" scaleY=\"" + number(at["scaleY"]) + "\" R=\"" +
                           number(at["R"]) + "\" G=\"" + number(at["G"]) + "\" B=\"" + number(at["B"]) + "\" A=\"" +
                           number(at["A"]) + "\"";
        if (turns) {
            text += " angle=\"" + number(at["angle"]) + "\" PivotPointX=\"" + number(node.width / 2.0f) +
                    "\" PivotPointY=\"" + number(node.height / 2.0f) + "\"";
        }
        return text;
    };
    auto sprite = [&](const std::string& name, const std::string& file, const std::string& table, float x, float y,
                      float z, float scale, float alpha, bool enabled) {
        return "  <Object type=\"Sprite\" name=\"" + name + "\" filename=\"" + file + "\" tablename=\"" + table +
               "\">\n    <Parameters " + attributes(x, y, z, scale, scale, alpha) + " Enable=\"" +
               (enabled ? "1" : "0") + "\"/>\n";
    };
    // A node without a picture, at (x, y) in its parent.
    auto plain = [&](const std::string& name, float z, float x = 0, float y = 0) {
        return "  <Object name=\"" + name + "\">\n    <Parameters " + attributes(x, y, z, 1, 1, 1) +
               " Enable=\"1\"/>\n";
    };
    // Every place in the file is the view's: a held node is written relative to its holder.
    auto origin = [&](const std::string& holderName) {
        for (const Holder& holder : view.holders) {
            if (holder.name == holderName) return std::make_pair(holder.x, holder.y);
        }
        return std::make_pair(0.0f, 0.0f);
    };
    std::string out = std::string(kXmlHead) + "<Scene>\n" + plain("far", -1.0f) + "  </Object>\n" +
                      plain("near", 1.0f) + "  </Object>\n";
    // The key frames of a node, or of a holder taken as a node without size.
    auto framesXml = [&](const Node& node, std::pair<float, float> shift) {
        if (node.keyFrames.empty()) return std::string();
        std::string text = "    <frames loop=\"0\">\n";
        for (size_t k = 0; k < node.keyFrames.size(); ++k) {
            text += "      <frame StartFrame=\"" + std::to_string(node.keyFrames[k]) + "\"><Attributes " +
                    keyAttributes(node, k, shift) + "/></frame>\n";
        }
        return text + "    </frames>\n";
    };
    auto nodeXml = [&](const Node& node, const std::string& indent) {
        const std::pair<float, float> shift = origin(node.holder);
        std::string text = sprite(node.name, "world_" + node.name + "_png", "default", node.x - shift.first,
                                  node.y - shift.second, node.z, 1.0f, 1.0f, !node.hidden);
        text += framesXml(node, shift) + "  </Object>\n";
        // Held nodes are written one level further in.
        std::string indented;
        for (const std::string& line : split(text, '\n')) indented += indent + line + "\n";
        return indented;
    };
    for (const Node& node : view.nodes) {
        if (node.holder.empty()) out += nodeXml(node, "");
    }
    // Holders and their nodes, each level one further in.
    std::function<std::string(const Holder&, const std::string&)> holderXml = [&](const Holder& holder,
                                                                                 const std::string& indent) {
        const std::pair<float, float> outer = origin(holder.holder);
        Node moved;
        moved.x = holder.x;
        moved.y = holder.y;
        moved.z = holder.z;
        moved.keyFrames = holder.keyFrames;
        moved.animated = holder.animated;
        std::string text = plain(holder.name, holder.z, holder.x - outer.first, holder.y - outer.second) +
                           framesXml(moved, outer) + "    <Childs>\n";
        std::string inner;
        for (const Node& node : view.nodes) {
            if (node.holder == holder.name) inner += nodeXml(node, "    ");
        }
        for (const Holder& held : view.holders) {
            if (held.holder == holder.name) inner += holderXml(held, "    ");
        }
        text += inner + "    </Childs>\n  </Object>\n";
        std::string indented;
        for (const std::string& line : split(text, '\n')) indented += indent + line + "\n";
        return indented;
    };
    for (const Holder& holder : view.holders) {
        if (holder.holder.empty()) out += holderXml(holder, "");
    }
    // Texts start transparent; their frames fade them in when a marker plays them. The text
    // area is keyed like the rest, so every frame carries it: a frame without it keys (0, 0),
    // and wrapping in a box that narrow puts each word on a line of its own.
    for (const Text& text : view.texts) {
        const std::string area = " TextAreaX=\"" + number(text.width) + "\" TextAreaY=\"" + number(text.height) + "\"";
        out += "  <Object type=\"Text\" name=\"" + text.name + "\" filename=\"ui_font_fnt\">\n    <Parameters " +
               attributes(text.x, text.y, 0.5f, 1, 1, 0) + " Enable=\"1\" Text=\"" + text.key +
               "\" LocaleEnable=\"1\" PixelPrec=\"1\"" + area +
               " MaxChar=\"-1\" HAlign=\"0\" VAlign=\"0\" WordWrap=\"1\"/>\n" +
               "    <frames loop=\"0\">\n      <frame StartFrame=\"0\"><Attributes " +
               attributes(text.x, text.y, 0.5f, 1, 1, 0) + area + "/></frame>\n      <frame StartFrame=\"" +
               std::to_string(text.fadeFrames) + "\"><Attributes " + attributes(text.x, text.y, 0.5f, 1, 1, 1) + area +
               "/></frame>\n    </frames>\n  </Object>\n";
    }
    if (!view.markers.empty()) {
        out += "  <markers>\n";
        for (const Marker& marker : view.markers) {
            out += "    <marker><name>" + marker.name + "</name><playList><entry name=\"" + marker.node + "\" from=\"" +
                   std::to_string(marker.from) + "\" to=\"" + std::to_string(marker.to) +
                   "\" looped=\"0\" recursive=\"0\"/></playList></marker>\n";
        }
        out += "  </markers>\n";
    }
    return out + "</Scene>\n";
}

// The extension's configuration: the section its class reads, with the view's keys and
// stages; the quest's keys stand straight under the document element.
// A key's path ("list/v0/name") names its lists and entries; keys sharing a head share its
// element, in the order the heads first appear. A last step "@NAME" is an attribute of the
// element before it, as a rectangle's "v0".."v3".
struct ConfigElement {
    std::string name, value;
    std::vector<ConfigElement> children;
    std::vector<std::pair<std::string, std::string>> attributes;
    void add(const std::string& path, const std::string& text) {
        const size_t slash = path.find('/');
        if (slash == std::string::npos && !path.empty() && path[0] == '@') {
            attributes.emplace_back(path.substr(1), text);
            return;
        }
        const std::string head = path.substr(0, slash);
        ConfigElement* child = nullptr;
        for (ConfigElement& existing : children) child = existing.name == head ? &existing : child;
        if (child == nullptr || slash == std::string::npos) {
            children.push_back(ConfigElement{head, "", {}, {}});
            child = &children.back();
        }
        if (slash == std::string::npos) {
            child->value = text;
        } else {
            child->add(path.substr(slash + 1), text);
        }
    }
    std::string xml() const {
        if (children.empty() && attributes.empty()) return key(name, value);
        std::string out = "<" + name;
        for (const auto& attribute : attributes) out += " " + attribute.first + "=\"" + attribute.second + "\"";
        if (children.empty()) return out + "/>";
        out += ">";
        for (const ConfigElement& child : children) out += child.xml();
        return out + "</" + name + ">";
    }
};

std::string extensionXml(const View& view) {
    std::string body;
    ConfigElement config;
    for (const auto& entry : view.config) config.add(entry.first, entry.second);
    for (const ConfigElement& element : config.children) body += element.xml();
    if (!view.stages.empty()) {
        body += "<stages>";
        for (size_t i = 0; i < view.stages.size(); ++i) {
            const Stage& stage = view.stages[i];
            const std::string v = "v" + std::to_string(i);
            if (view.extension == "DialogViewExtension") {
                body += "<" + v + ">" + key("marker", stage.first) +
                        key("action", stage.second == "action" ? "true" : "false") + "</" + v + ">";
            } else {
                // "breifing" is the key's spelling.
                body += "<" + v + ">" + key("breifing", stage.second == "-" ? "" : stage.second) +
                        key("trigger", stage.first) + "</" + v + ">";
            }
        }
        body += "</stages>";
    }
    if (view.extension == "HosQuestViewExtension") return std::string(kXmlHead) + "<root>" + body + "</root>\n";
    const std::string section = view.extension == "HOSViewExtension"      ? "HOSConfig"
                                : view.extension == "DialogViewExtension" ? "DialogConfig"
                                                                          : "MinigameConfig";
    return std::string(kXmlHead) + "<root>\n  <" + section + ">" + body + "</" + section + ">\n</root>\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: worldgen DESCRIPTION "
                     "views_xml|neighbours_xml|views_lua|sprites_lua|scene|extension OUTPUT [VIEW]\n";
        return 2;
    }
    std::vector<View> views;
    std::vector<std::string> scripts;
    if (!parse(argv[1], views, scripts)) return 1;
    const std::string kind = argv[2];
    std::string text;
    if (kind == "views_xml") {
        text = viewsXml(views);
    } else if (kind == "neighbours_xml") {
        text = neighboursXml(views);
    } else if (kind == "views_lua") {
        if (!viewsLua(views, scripts, text)) return 1;
    } else if (kind == "sprites_lua") {
        text = spritesLua(views);
    } else if ((kind == "scene" || kind == "extension") && argc == 5) {
        for (const View& view : views) {
            if (view.name != argv[4]) continue;
            if (kind == "scene") text = sceneXml(view);
            if (kind == "extension" && !view.extension.empty()) text = extensionXml(view);
        }
        if (text.empty()) return fail(std::string("no view with a ") + kind + " " + argv[4]) ? 0 : 1;
    } else {
        std::cerr << "worldgen: unknown kind " << kind << "\n";
        return 2;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << text;
    return out.good() ? 0 : 1;
}

// worldgen DESCRIPTION KIND OUTPUT [VIEW]
// Writes one file of the demo world from its description: "views_xml", "neighbours_xml",
// "views_lua", "sprites_lua", or "scene" for one view, so that every name, id and handler
// in them comes from the same lines.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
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
};

struct View {
    std::string name;
    int id = 0;
    bool closeup = false;
    int width = 0, height = 0;
    std::vector<std::string> neighbours;
    std::vector<Trigger> triggers;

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

bool parse(const std::string& path, std::vector<View>& views) {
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
                if (key != "neighbours" || !(words >> value)) return fail(where + "unknown '" + key + "'");
                view.neighbours = split(value, ',');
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
                } else {
                    return fail(where + "unknown '" + key + "'");
                }
            }
            views.back().triggers.push_back(trigger);
        } else {
            return fail(where + "unknown line '" + word + "'");
        }
    }
    // Every name must point somewhere.
    std::map<std::string, int> ids;
    for (const View& view : views) {
        if (!ids.emplace(view.name, view.id).second) return fail("view " + view.name + " twice");
    }
    for (const View& view : views) {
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
const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- Written by tools/worldgen from content/world/demo_world.txt. -->\n";

std::string viewsXml(const std::vector<View>& views) {
    std::string out = std::string(kXmlHead) + "<root>\n  <views>\n";
    for (size_t v = 0; v < views.size(); ++v) {
        const View& view = views[v];
        out += "    <v" + std::to_string(v) + ">" + key("name", view.name) + key("id", view.id) +
               key("type", view.closeup ? 1 : 0) + key("backgroundFile", "world_sprites_lua") +
               key("backgroundTable", view.stem()) + key("sceneFile", view.stem() + "_scene_xml") +
               vector("position", static_cast<float>(view.left()), static_cast<float>(view.top())) +
               vector("size", static_cast<float>(view.width), static_cast<float>(view.height)) +
               key("CloseViewOnOutsideAreaClick", view.closeup ? "true" : "false") + "\n      <areaTriggers>\n";
        for (size_t t = 0; t < view.triggers.size(); ++t) {
            const Trigger& trigger = view.triggers[t];
            out += "        <v" + std::to_string(t) + ">" + key("type", trigger.type) + key("triggerID", trigger.id) +
                   vector("center", trigger.x, trigger.y) + vector("size", trigger.width, trigger.height) +
                   key("enabled", trigger.disabled ? 0 : 1) + key("dead", trigger.dead ? 1 : 0) +
                   key("cursorType", trigger.type == 2 ? 4 : 1);
            if (!trigger.target.empty()) out += key("targetLocation", trigger.target);
            if (!trigger.glow.empty()) out += key("backlightParticleFX", trigger.glow);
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
            out += "<v" + std::to_string(n) + ">" + key("name", views[v].neighbours[n]) + "</v" + std::to_string(n) + ">";
        }
        out += "</neighbors></v" + std::to_string(v) + ">\n";
    }
    return out + "  </views>\n</root>\n";
}

std::string viewsLua(const std::vector<View>& views) {
    std::string out =
        "-- Written by tools/worldgen from content/world/demo_world.txt: the views' handlers.\n"
        "-- demo_world.visits counts each view's activations; demo_world.active names the view\n"
        "-- shown now.\n"
        "demo_world = { visits = {}, active = nil }\n";
    for (const View& view : views) {
        const std::string id = std::to_string(view.id);
        const std::string name = "\"" + view.name + "\"";
        out += "\nfunction __Generated_L" + id + "_onActivate()\n    demo_world.visits[" + name +
               "] = (demo_world.visits[" + name + "] or 0) + 1\n    demo_world.active = " + name + "\nend\n";
        out += "function __Generated_L" + id + "_onDeactivate()\n    if demo_world.active == " + name +
               " then demo_world.active = nil end\nend\n";
    }
    return out;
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

// A far layer below depth 0 and a near one above it, placed in the view's own coordinates.
std::string sceneXml(const View& view) {
    auto sprite = [](const char* name, const char* table, float x, float y, float z, float scale, float alpha) {
        return std::string("  <Object type=\"Sprite\" name=\"") + name + "\" filename=\"room_sprites_lua\" tablename=\"" +
               table + "\">\n    <Parameters X=\"" + number(x) + "\" Y=\"" + number(y) + "\" Z=\"" + number(z) +
               "\" scaleX=\"" + number(scale) + "\" scaleY=\"" + number(scale) + "\" R=\"1\" G=\"1\" B=\"1\" A=\"" +
               number(alpha) + "\" Enable=\"1\"/>\n  </Object>\n";
    };
    return std::string(kXmlHead) + "<Scene>\n" +
           sprite("far", "spark", static_cast<float>(view.width) * 0.25f, 40.0f, -1.0f, 4.0f, 0.5f) +
           sprite("near", "lamp", static_cast<float>(view.width) - 120.0f, 60.0f, 1.0f, 1.0f, 1.0f) + "</Scene>\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: worldgen DESCRIPTION views_xml|neighbours_xml|views_lua|sprites_lua|scene OUTPUT [VIEW]\n";
        return 2;
    }
    std::vector<View> views;
    if (!parse(argv[1], views)) return 1;
    const std::string kind = argv[2];
    std::string text;
    if (kind == "views_xml") {
        text = viewsXml(views);
    } else if (kind == "neighbours_xml") {
        text = neighboursXml(views);
    } else if (kind == "views_lua") {
        text = viewsLua(views);
    } else if (kind == "sprites_lua") {
        text = spritesLua(views);
    } else if (kind == "scene" && argc == 5) {
        for (const View& view : views) {
            if (view.name == argv[4]) text = sceneXml(view);
        }
        if (text.empty()) return fail(std::string("no view ") + argv[4]) ? 0 : 1;
    } else {
        std::cerr << "worldgen: unknown kind " << kind << "\n";
        return 2;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << text;
    return out.good() ? 0 : 1;
}

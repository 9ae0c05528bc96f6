#include "demo_pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace imagegen {

namespace {

struct Colour {
    float r, g, b, a;
};

Colour fromBytes(const uint8_t c[4]) { return {float(c[0]), float(c[1]), float(c[2]), c[3] / 255.0f}; }
Colour hex(uint32_t rgb, float a = 1.0f) {
    return {float((rgb >> 16) & 0xFF), float((rgb >> 8) & 0xFF), float(rgb & 0xFF), a};
}
Colour scaled(Colour c, float f) {
    return {std::min(255.0f, c.r * f), std::min(255.0f, c.g * f), std::min(255.0f, c.b * f), c.a};
}
Colour mixed(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Colour faded(Colour c, float a) { return {c.r, c.g, c.b, c.a * a}; }

float clamp01(float v) { return std::max(0.0f, std::min(1.0f, v)); }

// A shape is a signed distance in pixels (negative inside) within its bounding box.
struct Shape {
    float x0, y0, x1, y1;
    std::function<float(float, float)> distance;
};

Shape box(float x0, float y0, float x1, float y1, float radius = 0.0f) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    return {x0, y0, x1, y1, [=](float x, float y) {
                const float dx = std::fabs(x - cx) - hx, dy = std::fabs(y - cy) - hy;
                const float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
                return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f) - radius;
            }};
}

Shape ellipse(float cx, float cy, float rx, float ry) {
    return {cx - rx, cy - ry, cx + rx, cy + ry, [=](float x, float y) {
                const float nx = (x - cx) / rx, ny = (y - cy) / ry;
                return (std::sqrt(nx * nx + ny * ny) - 1.0f) * std::min(rx, ry);
            }};
}

Shape segment(float ax, float ay, float bx, float by, float half) {
    return {std::min(ax, bx) - half, std::min(ay, by) - half, std::max(ax, bx) + half, std::max(ay, by) + half,
            [=](float x, float y) {
                const float vx = bx - ax, vy = by - ay, px = x - ax, py = y - ay;
                const float length2 = vx * vx + vy * vy;
                const float t = length2 > 0 ? clamp01((px * vx + py * vy) / length2) : 0.0f;
                const float dx = px - vx * t, dy = py - vy * t;
                return std::sqrt(dx * dx + dy * dy) - half;
            }};
}

struct Point {
    float x, y;
};

Shape polygon(std::vector<Point> points) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Point& p : points)
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    return {x0, y0, x1, y1, [points](float x, float y) {
                float best = 1e9f;
                bool inside = false;
                for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                    const Point& a = points[j];
                    const Point& b = points[i];
                    const float vx = b.x - a.x, vy = b.y - a.y, px = x - a.x, py = y - a.y;
                    const float t = clamp01((px * vx + py * vy) / std::max(1e-6f, vx * vx + vy * vy));
                    const float dx = px - vx * t, dy = py - vy * t;
                    best = std::min(best, dx * dx + dy * dy);
                    if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * vx / vy) inside = !inside;
                }
                return inside ? -std::sqrt(best) : std::sqrt(best);
            }};
}

// The shape grown by d pixels (shrunk when d is negative).
Shape grown(const Shape& s, float d) {
    auto inner = s.distance;
    return {s.x0 - d, s.y0 - d, s.x1 + d, s.y1 + d, [inner, d](float x, float y) { return inner(x, y) - d; }};
}

// What is in a and not in b.
Shape cut(const Shape& a, const Shape& b) {
    auto da = a.distance, db = b.distance;
    return {a.x0, a.y0, a.x1, a.y1, [da, db](float x, float y) { return std::max(da(x, y), -db(x, y)); }};
}

using Paint = std::function<Colour(float, float)>;

// Deterministic value noise in 0..1, for grain and leaves.
float hash(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}
float noise(float x, float y, float cell) {
    const float gx = x / cell, gy = y / cell;
    const int ix = static_cast<int>(std::floor(gx)), iy = static_cast<int>(std::floor(gy));
    const float fx = gx - ix, fy = gy - iy;
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = hash(ix, iy) + (hash(ix + 1, iy) - hash(ix, iy)) * sx;
    const float bottom = hash(ix, iy + 1) + (hash(ix + 1, iy + 1) - hash(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

class Canvas {
public:
    explicit Canvas(RgbaImage& image) : mImage(image) {}
    float width() const { return static_cast<float>(mImage.width); }
    float height() const { return static_cast<float>(mImage.height); }

    // Source over, by the pixel's coverage; a full cover of an opaque colour is written as
    // it is, so flat bodies keep their exact colour.
    void put(int x, int y, Colour c, float coverage) {
        if (x < 0 || y < 0 || x >= static_cast<int>(mImage.width) || y >= static_cast<int>(mImage.height)) return;
        const float sa = clamp01(c.a * coverage);
        if (sa <= 0.0f) return;
        uint8_t* p = mImage.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        const float da = p[3] / 255.0f;
        const float oa = sa + da * (1.0f - sa);
        const float channels[3] = {c.r, c.g, c.b};
        for (int k = 0; k < 3; ++k) {
            const float v = (channels[k] * sa + p[k] * da * (1.0f - sa)) / oa;
            p[k] = static_cast<uint8_t>(std::lround(std::max(0.0f, std::min(255.0f, v))));
        }
        p[3] = static_cast<uint8_t>(std::lround(oa * 255.0f));
    }
    void fill(const Shape& s, const Paint& paint) {
        const int x0 = std::max(0, static_cast<int>(std::floor(s.x0)) - 1);
        const int y0 = std::max(0, static_cast<int>(std::floor(s.y0)) - 1);
        const int x1 = std::min(static_cast<int>(mImage.width) - 1, static_cast<int>(std::ceil(s.x1)) + 1);
        const int y1 = std::min(static_cast<int>(mImage.height) - 1, static_cast<int>(std::ceil(s.y1)) + 1);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                const float coverage = clamp01(0.5f - s.distance(px, py));
                if (coverage > 0.0f) put(x, y, paint(px, py), coverage);
            }
        }
    }
    void fill(const Shape& s, Colour c) {
        fill(s, [c](float, float) { return c; });
    }
    // A dark rim of `width` pixels and the body inside it.
    void outlined(const Shape& s, Colour body, float width, Colour rim) {
        fill(s, rim);
        fill(grown(s, -width), body);
    }
    void outlined(const Shape& s, const Paint& body, float width, Colour rim) {
        fill(s, rim);
        fill(grown(s, -width), body);
    }
    void everywhere(const Paint& paint) { fill(box(-2, -2, width() + 2, height() + 2), paint); }

private:
    RgbaImage& mImage;
};

Paint vertical(Colour top, Colour bottom, float y0, float y1) {
    return [=](float, float y) { return mixed(top, bottom, clamp01((y - y0) / std::max(1.0f, y1 - y0))); };
}
Paint grained(Colour c, float cell, float amount) {
    return [=](float x, float y) { return scaled(c, 1.0f - amount + 2 * amount * noise(x, y, cell)); };
}
// A soft round light, strongest at the middle.
void glow(Canvas& c, float cx, float cy, float radius, Colour light, float strength) {
    c.fill(ellipse(cx, cy, radius, radius), [=](float x, float y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / radius;
        return faded(light, strength * (1.0f - d) * (1.0f - d));
    });
}

const Colour kInk = hex(0x1a120c);
const Colour kStone = hex(0x6e6a6a);
const Colour kWood = hex(0x7a4e2a);
const Colour kBrass = hex(0xc8a040);
const Colour kLeaves = hex(0x1e4a22);
const Colour kWindowLight = hex(0xf0c860);

void house(Canvas& c, float x0, float x1, float wallTop, float ground, float peak, Colour wall) {
    const Colour roof = hex(0x6a2a22);
    c.outlined(polygon({{x0 - 14, wallTop}, {(x0 + x1) / 2, peak}, {x1 + 14, wallTop}}), roof, 2, kInk);
    c.outlined(box(x0, wallTop, x1, ground), wall, 2, kInk);
    // Lit windows in two rows and a door.
    const float w = x1 - x0, tall = ground - wallTop, frame = std::max(1.0f, w / 60);
    for (float fx : {0.22f, 0.62f}) {
        for (float fy : {0.18f, 0.48f}) {
            const float wx = x0 + w * fx, wy = wallTop + tall * fy;
            c.outlined(box(wx, wy, wx + w * 0.16f, wy + tall * 0.14f), kWindowLight, frame, hex(0x3a2a1a));
            c.fill(box(wx + w * 0.08f - frame / 3, wy, wx + w * 0.08f + frame / 3, wy + tall * 0.14f), hex(0x3a2a1a));
        }
    }
    c.outlined(box(x0 + w * 0.42f, ground - tall * 0.28f, x0 + w * 0.58f, ground), hex(0x4a2e18), frame * 0.7f, kInk);
}

void firTree(Canvas& c, float x, float ground, float height, Colour leaves) {
    c.fill(box(x - 6, ground - height * 0.25f, x + 6, ground), hex(0x3a2414));
    for (int tier = 0; tier < 3; ++tier) {
        const float top = ground - height + tier * height * 0.22f, bottom = top + height * 0.45f;
        const float half = height * (0.16f + 0.06f * tier);
        c.outlined(polygon({{x, top}, {x + half, bottom}, {x - half, bottom}}),
                   grained(scaled(leaves, 1.0f + 0.12f * tier), 9, 0.15f), 2, scaled(leaves, 0.5f));
    }
}

// Backgrounds. Each keeps its colour as the flat main field (sky or wall) and paints the
// ground, the buildings and the things a player clicks around it.

void location01Background(Canvas& c, Colour key) {
    // A dim hall: wall, a lamp's light on it, floorboards and an open doorway into the town.
    glow(c, 683, 60, 420, hex(0x8a7050), 0.35f);
    c.fill(box(0, 560, c.width(), c.height()), vertical(hex(0x4a3422), hex(0x2a1c12), 560, 768));
    for (float x = -400; x < 1800; x += 110) c.fill(segment(683 + (x - 683) * 0.35f, 560, x, 768, 1), hex(0x20140c));
    c.fill(box(0, 552, c.width(), 562), hex(0x2a1e16));
    // The doorway: the street outside under its sky.
    c.outlined(box(571, 270, 795, 498, 6), hex(0x5a3a1e), 12, kInk);
    c.fill(box(585, 284, 781, 484), vertical(hex(0x6a8cb0), hex(0x9ab0c0), 284, 420));
    c.fill(box(585, 420, 781, 484), vertical(hex(0x5a6a50), hex(0x7a7a60), 420, 484));
    c.fill(polygon({{650, 484}, {716, 484}, {692, 420}, {674, 420}}), hex(0x9a8a70));
    house(c, 600, 660, 360, 420, 330, hex(0x9a8a7a));
    house(c, 700, 770, 350, 420, 318, hex(0x8a7a6a));
    // A rug before the door.
    c.outlined(ellipse(683, 640, 220, 50), hex(0x7a2a2a), 6, hex(0xa08040));
    (void)key;
}

void townBackground(Canvas& c, Colour key) {
    // The sky is the town's own colour; a cloud is the place in it that answers a click.
    c.fill(ellipse(880, 205, 48, 26), hex(0xb8c4d0));
    c.fill(ellipse(925, 195, 34, 28), hex(0xc4ced8));
    c.fill(ellipse(905, 220, 50, 18), hex(0xaab6c4));
    // Ground and the street that runs off between the houses.
    c.fill(box(0, 630, c.width(), c.height()), grained(hex(0x6a6258), 6, 0.12f));
    c.fill(polygon({{560, 768}, {806, 768}, {696, 630}, {670, 630}}), grained(hex(0x8a8272), 5, 0.1f));
    house(c, 250, 420, 380, 630, 300, hex(0xb09880));
    house(c, 440, 650, 350, 630, 262, hex(0x9a8a7a));
    house(c, 720, 900, 400, 630, 322, hex(0xa09070));
    house(c, 930, 1120, 360, 630, 282, hex(0xb0a090));
    // The garden wall with the gallery's gate.
    c.fill(box(0, 215, 210, 630), grained(kStone, 8, 0.12f));
    for (float y = 245; y < 630; y += 30) c.fill(box(0, y - 1, 210, y + 1), hex(0x4a4646));
    c.outlined(box(-10, 208, 212, 222), hex(0x8a8686), 2, kInk);
    // The writing desk in the street, the way to the close-up.
    c.outlined(box(418, 530, 622, 548, 3), hex(0x8a5a30), 2, kInk);
    c.fill(box(428, 548, 440, 626), hex(0x5a3a1e));
    c.fill(box(600, 548, 612, 626), hex(0x5a3a1e));
    c.outlined(box(540, 506, 590, 530, 2), hex(0x6a3a18), 2, kInk);
    c.fill(polygon({{450, 526}, {500, 522}, {504, 530}, {452, 532}}), hex(0xe8e0c8));
    // The forest's edge at the right, the way out of town.
    c.fill(box(1150, 560, c.width(), 640), hex(0x3a5a30));
    c.fill(polygon({{1230, 640}, {1280, 640}, {1300, 560}, {1270, 560}}), hex(0x8a7a5a));
    firTree(c, 1180, 630, 330, kLeaves);
    firTree(c, 1330, 620, 380, kLeaves);
    firTree(c, 1262, 520, 240, scaled(kLeaves, 0.8f));
    (void)key;
}

void townDeskBackground(Canvas& c, Colour key) {
    // The desk's top: plank seams, a note to read and an ink pot with its quill.
    for (float y : {95.0f, 325.0f}) c.fill(box(0, y - 1, c.width(), y + 1), scaled(key, 0.6f));
    c.fill(polygon({{236, 160}, {362, 150}, {368, 242}, {242, 250}}), hex(0x20160e, 0.5f));
    c.outlined(polygon({{232, 156}, {358, 146}, {364, 238}, {238, 246}}), hex(0xece2c4), 1.5f, hex(0x8a7a5a));
    for (int line = 0; line < 5; ++line) {
        const float y = 172 + line * 14;
        c.fill(segment(250, y + 1, 340 - line * 6, y - 6, 1.2f), hex(0x3a3050));
    }
    c.outlined(ellipse(150, 318, 30, 22), hex(0x202040), 2, kInk);
    c.outlined(box(135, 276, 165, 300, 3), hex(0x303060), 2, kInk);
    c.fill(segment(158, 284, 196, 254, 2.5f), hex(0xe8e0d0));
    c.fill(segment(170, 274, 194, 256, 5), hex(0xd8d0c0, 0.8f));
}

void forestBackground(Canvas& c, Colour key) {
    c.fill(box(0, 0, c.width(), 380), vertical(hex(0x6a8aa8), hex(0xa8b8a0), 0, 380));
    for (float x = -20; x < 1400; x += 70)
        firTree(c, x, 370 + 20 * noise(x, 0, 90), 150 + 60 * noise(x, 7, 40), hex(0x2a4a3a));
    c.fill(box(0, 360, c.width(), c.height()), [key](float x, float y) {
        return scaled(key, 0.85f + 0.3f * noise(x, y, 14) - 0.25f * clamp01((y - 360) / 400));
    });
    // The path back to the town, off to the left, and its signpost.
    c.fill(polygon({{0, 560}, {0, 700}, {300, 700}, {420, 600}, {260, 560}}), grained(hex(0x7a6a4a), 6, 0.12f));
    c.fill(box(94, 380, 106, 600), kWood);
    c.outlined(polygon({{20, 400}, {50, 380}, {180, 380}, {180, 440}, {50, 440}}), hex(0xa07040), 3, kInk);
    c.fill(segment(70, 410, 150, 410, 4), hex(0x3a2414));
    c.fill(polygon({{56, 410}, {80, 394}, {80, 426}}), hex(0x3a2414));
    // The cave's mouth in its rock.
    c.outlined(polygon({{540, 420}, {590, 290}, {650, 220}, {720, 190}, {790, 240}, {850, 330}, {880, 420}}),
               grained(hex(0x6a665e), 12, 0.18f), 3, kInk);
    c.fill(box(640, 230, 760, 420, 60), hex(0x3a3630));
    c.fill(box(648, 238, 752, 420, 52), vertical(hex(0x0a0806), hex(0x1a1410), 250, 400));
    // The mine's entrance: timbers round a dark shaft, boarded up.
    c.fill(box(1032, 420, 1168, 600), hex(0x0c0a08));
    c.outlined(box(1020, 410, 1040, 600), kWood, 2, kInk);
    c.outlined(box(1160, 410, 1180, 600), kWood, 2, kInk);
    c.outlined(box(1010, 400, 1190, 424), kWood, 2, kInk);
    c.outlined(segment(1044, 450, 1156, 560, 8), hex(0x8a6038), 2, kInk);
    c.outlined(segment(1156, 450, 1044, 560, 8), hex(0x8a6038), 2, kInk);
    c.fill(box(1040, 596, 1160, 604), hex(0x5a5a5a));
    // Trees in front.
    firTree(c, 260, 620, 360, kLeaves);
    firTree(c, 470, 600, 300, scaled(kLeaves, 1.1f));
    firTree(c, 920, 610, 320, kLeaves);
    firTree(c, 1300, 640, 420, scaled(kLeaves, 0.9f));
}

void caveBackground(Canvas& c, Colour key) {
    c.everywhere([key](float x, float y) { return scaled(key, 0.8f + 0.5f * noise(x, y, 40)); });
    c.fill(box(0, 520, c.width(), c.height()), vertical(hex(0x2e2a26), hex(0x3a342c), 520, 768));
    // Daylight at the way out: the tunnel's mouth, the forest's green beyond it.
    c.outlined(box(513, 540, 853, 800, 150), grained(hex(0x4a4640), 6, 0.2f), 3, kInk);
    const Paint sky = vertical(hex(0x9ab0b8), hex(0x7a9a8a), 560, 640), grass = grained(hex(0x3a5a30), 6, 0.15f);
    c.fill(box(533, 560, 833, 800, 130), [=](float x, float y) { return y < 640 ? sky(x, y) : grass(x, y); });
    // The ledge the lamp stands on.
    c.outlined(box(600, 386, 766, 412, 8), grained(hex(0x4a4640), 6, 0.2f), 2, kInk);
    for (float x : {80.0f, 300.0f, 1050.0f, 1280.0f})
        c.fill(polygon({{x - 40, 0}, {x + 40, 0}, {x, 120 + noise(x, 3, 50) * 80}}), hex(0x2a2826));
}

void mineBackground(Canvas& c, Colour key) {
    c.everywhere([key](float x, float y) { return scaled(key, 0.75f + 0.4f * noise(x, y, 30)); });
    c.fill(box(0, 560, c.width(), c.height()), vertical(hex(0x3a2e24), hex(0x2a2018), 560, 768));
    // Rails running out toward the way back.
    c.fill(segment(640, 560, 520, 768, 4), hex(0x8a8a8a));
    c.fill(segment(726, 560, 846, 768, 4), hex(0x8a8a8a));
    for (float t = 0; t < 1.0f; t += 0.18f) {
        const float y = 570 + t * 190, half = 50 + t * 170;
        c.fill(box(683 - half, y, 683 + half, y + 8 + t * 6), hex(0x5a3a20));
    }
    // Timber frames and a hanging lantern.
    for (float x : {200.0f, 1166.0f}) {
        c.outlined(box(x - 16, 120, x + 16, 640), kWood, 2, kInk);
    }
    c.outlined(box(150, 100, 1216, 132), kWood, 2, kInk);
    c.fill(segment(683, 132, 683, 190, 1.5f), hex(0x202020));
    glow(c, 683, 210, 200, hex(0xf0c060), 0.4f);
    c.outlined(box(670, 190, 696, 226, 3), hex(0xf0c060), 3, hex(0x303030));
}

// The mine's quest: a beam to prop up, fallen rocks to clear and a cart to push away.
void mineBeamPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(0, 0, w, h, 2), grained(key, 5, 0.2f), 2, kInk);
    for (float y : {h * 0.2f, h * 0.5f, h * 0.8f}) c.fill(segment(4, y, w - 4, y + 6, 1), scaled(key, 0.6f));
}

void mineRocksPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    for (int i = 0; i < 6; ++i) {
        const float x = w * (0.12f + 0.15f * static_cast<float>(i)),
                    r = h * (0.28f + 0.06f * static_cast<float>(i % 3));
        c.outlined(ellipse(x, h - r, r * 1.2f, r),
                   grained(scaled(key, 0.8f + 0.08f * static_cast<float>(i % 3)), 4, 0.2f), 2, kInk);
    }
}

void mineCartPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(polygon({{0, 0}, {w, 0}, {w - 12, h * 0.72f}, {12, h * 0.72f}}), key, 3, kInk);
    c.fill(box(6, h * 0.18f, w - 6, h * 0.26f), scaled(key, 0.6f));
    for (float x : {w * 0.25f, w * 0.75f})
        c.outlined(ellipse(x, h * 0.8f, h * 0.18f, h * 0.18f), hex(0x404040), 2, kInk);
}

// The hermit's hut: a plank wall, a floor and a small window on the forest.
void hermitBackground(Canvas& c, Colour key) {
    c.everywhere([key](float x, float y) { return scaled(key, 0.8f + 0.3f * noise(x, y, 50)); });
    for (float x = 0; x < c.width(); x += 120) c.fill(box(x, 0, x + 3, 600), scaled(key, 0.5f));
    c.fill(box(0, 600, c.width(), c.height()), vertical(hex(0x3a2a1c), hex(0x2a1c12), 600, 768));
    c.outlined(box(1120, 470, 1300, 590, 4), vertical(hex(0x6a8a9a), hex(0x3a5a40), 470, 590), 4, kWood);
}

void hermitPicture(Canvas& c, Colour key) {
    // A hooded figure in a long robe, a staff beside him.
    const float w = c.width(), h = c.height(), cx = w * 0.45f;
    c.outlined(polygon({{cx - 10, h * 0.18f}, {cx + 10, h * 0.18f}, {w * 0.8f, h}, {w * 0.1f, h}}), key, 2, kInk);
    c.outlined(ellipse(cx, h * 0.13f, w * 0.16f, h * 0.1f), scaled(key, 0.8f), 2, kInk);
    c.fill(ellipse(cx, h * 0.15f, w * 0.08f, h * 0.05f), hex(0xd8b090));
    c.fill(segment(w * 0.9f, h * 0.1f, w * 0.9f, h - 2, 3), kWood);
}

void galleryBackground(Canvas& c, Colour key) {
    // Wainscot, a polished floor and a runner toward the way back.
    c.fill(box(0, 470, c.width(), 560), scaled(key, 0.75f));
    c.fill(box(0, 466, c.width(), 472), hex(0xa08050));
    c.fill(box(0, 560, c.width(), c.height()), vertical(hex(0x6a4428), hex(0x4a2e1a), 560, 768));
    for (float x = 0; x < 1400; x += 90) c.fill(box(x, 560, x + 2, 768), hex(0x3a2414));
    c.outlined(polygon({{520, 768}, {846, 768}, {790, 570}, {576, 570}}), hex(0x8a2a2a), 6, hex(0xc0a050));
    // Two paintings under their lights.
    struct Frame {
        float x0, y0, x1, y1;
        uint32_t sky, land;
    };
    for (const Frame& f :
         {Frame{470, 150, 690, 320, 0x7aa0c8, 0x4a7a3a}, Frame{1080, 140, 1270, 300, 0xd08a50, 0x4a3a5a}}) {
        glow(c, (f.x0 + f.x1) / 2, f.y0 - 10, 200, hex(0xf0d8a0), 0.25f);
        c.outlined(box(f.x0, f.y0, f.x1, f.y1), kBrass, 4, kInk);
        c.fill(box(f.x0 + 12, f.y0 + 12, f.x1 - 12, f.y1 - 12), hex(f.sky));
        const float mid = (f.y0 + f.y1) / 2 + 10;
        c.fill(polygon({{f.x0 + 12, mid},
                        {(f.x0 + f.x1) / 2, mid - 40},
                        {f.x1 - 12, mid + 10},
                        {f.x1 - 12, f.y1 - 12},
                        {f.x0 + 12, f.y1 - 12}}),
               hex(f.land));
        c.fill(box((f.x0 + f.x1) / 2 - 30, f.y0 - 60, (f.x0 + f.x1) / 2 + 30, f.y0 - 48, 4), hex(0x404040));
    }
}

void storeroomBackground(Canvas& c, Colour key) {
    // Plank seams of the back wall, the long shelf and the floor.
    for (float x : {80.0f, 330.0f, 600.0f, 1000.0f, 1300.0f}) {
        c.fill(box(x - 1, 0, x + 1, 228), scaled(key, 0.7f));
        c.fill(box(x - 1, 246, x + 1, 490), scaled(key, 0.7f));
    }
    c.outlined(box(270, 228, 1260, 244, 2), hex(0x6a4a2a), 2, kInk);
    for (float x : {300.0f, 640.0f, 1200.0f})
        c.fill(polygon({{x - 10, 244}, {x + 10, 244}, {x - 10, 272}}), hex(0x4a3020));
    c.fill(box(0, 490, c.width(), c.height()), vertical(hex(0x4a3a2a), hex(0x2a2018), 490, 768));
    for (float y = 520; y < 768; y += 40) c.fill(box(0, y, c.width(), y + 2), hex(0x201810));
    c.fill(box(0, 488, c.width(), 492), hex(0x1a140e));
    // A worn rug at the door back to the gallery.
    c.outlined(box(503, 566, 863, 634, 6), grained(hex(0x6a3030), 4, 0.12f), 4, hex(0xa08040));
    // A small window high up lets in the night's light.
    c.outlined(box(1240, 30, 1330, 110, 4), vertical(hex(0x40507a), hex(0x6a7aa0), 30, 110), 6, hex(0x2a1e14));
    c.fill(box(1283, 34, 1287, 106), hex(0x2a1e14));
    c.fill(box(1244, 68, 1326, 72), hex(0x2a1e14));
}

// The gallery's puzzle rooms: a panelled wall around the puzzle's middle, and the floor with
// the way back.
void puzzleRoomBackground(Canvas& c, Colour key) {
    for (float x = 60; x < c.width(); x += 250) {
        c.outlined(box(x, 40, x + 200, 520, 6), scaled(key, 0.85f), 3, scaled(key, 0.55f));
    }
    c.fill(box(0, 540, c.width(), 546), hex(0xa08050));
    c.fill(box(0, 546, c.width(), c.height()), vertical(scaled(key, 0.7f), scaled(key, 0.45f), 546, 768));
    c.outlined(box(503, 570, 863, 630, 6), grained(hex(0x6a3030), 4, 0.12f), 4, hex(0xa08040));
}

// Scene nodes. Each keeps its colour flat over its middle.

void doorwayPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.fill(box(0, 0, w, h), grained(kStone, 6, 0.2f));
    c.fill(box(10, 10, w - 10, h), vertical(scaled(key, 0.6f), key, 10, h * 0.4f));
}

void doorPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(0, 0, w, h), key, 4, kInk);
    const Colour line = scaled(key, 0.65f);
    for (const Shape& panel : {box(16, 20, w / 2 - 10, h / 2 - 15), box(w / 2 + 10, 20, w - 16, h / 2 - 15),
                               box(16, h / 2 + 15, w / 2 - 10, h - 20), box(w / 2 + 10, h / 2 + 15, w - 16, h - 20)}) {
        c.fill(cut(panel, grown(panel, -3)), line);
    }
    for (float y : {40.0f, h - 40}) c.fill(box(4, y - 6, 28, y + 6, 2), hex(0x303030));
    c.outlined(ellipse(w - 22, h / 2 + 10, 7, 7), kBrass, 1.5f, kInk);
}

void keyShape(Canvas& c, Colour key, float w, float h) {
    // A key lying flat: its bow at the left, the bit at the right, the shaft through the middle.
    const float cy = h / 2, r = std::min(h * 0.42f, w * 0.2f), bowX = r + 1.5f, half = std::min(h * 0.14f, r * 0.35f);
    const Shape bow = cut(ellipse(bowX, cy, r, r), ellipse(bowX, cy, r * 0.4f, r * 0.4f));
    const Shape shaft = box(bowX + r * 0.6f, cy - half, w - 2, cy + half, 1);
    const Shape bitA = box(w * 0.68f, cy, w * 0.78f, cy + r * 0.9f);
    const Shape bitB = box(w * 0.84f, cy, w - 2, cy + r * 0.65f);
    const Colour rim = scaled(key, 0.45f);
    for (const Shape& s : {bow, shaft, bitA, bitB}) c.fill(s, rim);
    for (const Shape& s : {bow, shaft, bitA, bitB}) c.fill(grown(s, -1.5f), key);
    c.fill(segment(bowX - r * 0.5f, cy - r * 0.6f, bowX + r * 0.1f, cy - r * 0.8f, 1.2f), scaled(key, 1.25f));
}

void deskKeyPicture(Canvas& c, Colour key) { keyShape(c, key, c.width(), c.height()); }

void boxPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(0, 0, w, h), key, 3, kInk);
    c.fill(box(3, h * 0.6f - 1, w - 3, h * 0.6f + 1), scaled(key, 0.6f));
    for (float x : {3.0f, w - 15}) c.fill(box(x, 3, x + 12, h - 3), hex(0x8a8a80));
    c.outlined(box(w / 2 - 8, h * 0.66f, w / 2 + 8, h - 6, 2), kBrass, 1.5f, kInk);
    c.fill(ellipse(w / 2, h * 0.66f + 8, 2, 3), kInk);
}

void boxLidPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(0, 0, w, h, 4), vertical(scaled(key, 1.2f), key, 0, h), 3, kInk);
    for (float x : {8.0f, w - 20}) c.fill(box(x, 3, x + 12, h - 3), hex(0x9a9a90));
}

void lampPicture(Canvas& c, Colour key) {
    // An oil lamp: a glass chimney over a round iron reservoir on its foot.
    const float w = c.width(), h = c.height(), cx = w / 2;
    c.outlined(box(cx - 26, h - 16, cx + 26, h - 2, 3), scaled(key, 0.8f), 2, kInk);
    c.fill(box(cx - 6, h * 0.68f, cx + 6, h - 14), scaled(key, 0.8f));
    c.outlined(polygon({{cx - 11, 6}, {cx + 11, 6}, {cx + 16, h * 0.4f}, {cx - 16, h * 0.4f}}), hex(0xc8d8d8, 0.55f), 2,
               hex(0x808888));
    c.fill(segment(cx - 6, 12, cx - 9, h * 0.36f, 1.5f), hex(0xffffff, 0.5f));
    c.fill(segment(cx, h * 0.4f - 10, cx, h * 0.4f - 2, 1.5f), hex(0x101010));
    c.outlined(ellipse(cx, h * 0.55f, w * 0.4f, h * 0.18f), key, 2.5f, kInk);
    c.outlined(cut(ellipse(w - 8, h * 0.55f, 8, 12), ellipse(w - 8, h * 0.55f, 4, 8)), scaled(key, 0.8f), 1, kInk);
}

void goalPicture(Canvas& c, Colour key) {
    // The lamp's light: a bright heart fading out.
    const float w = c.width(), h = c.height(), cx = w / 2, cy = h / 2, r = std::min(w, h) / 2;
    c.fill(ellipse(cx, cy, r, r), [=](float x, float y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
        return d < 0.35f ? key : faded(key, 1.0f - (d - 0.35f) / 0.65f);
    });
}

void caveGlowPicture(Canvas& c, Colour key) {
    c.everywhere([key](float, float) { return key; });
    glow(c, 683, 330, 460, hex(0xc08a40), 0.6f);
}

void mothPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height(), cx = w / 2, cy = h / 2;
    const Colour rim = scaled(key, 0.55f);
    for (float side : {-1.0f, 1.0f}) {
        c.outlined(ellipse(cx + side * w * 0.27f, cy - h * 0.12f, w * 0.22f, h * 0.34f), key, 1.2f, rim);
        c.outlined(ellipse(cx + side * w * 0.22f, cy + h * 0.25f, w * 0.15f, h * 0.22f), key, 1.2f, rim);
        c.fill(ellipse(cx + side * w * 0.3f, cy - h * 0.16f, 2.5f, 2.5f), hex(0x6a5030));
        c.fill(segment(cx + side * 1.5f, cy - h * 0.3f, cx + side * 6, 1, 0.6f), rim);
    }
    c.outlined(ellipse(cx, cy, 3.5f, h * 0.4f), key, 1.0f, rim);
}

void smallDoorPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(0, 0, w, h, 10), key, 4, hex(0x0a0806));
    for (float x : {w * 0.25f, w * 0.75f}) c.fill(box(x - 1, 4, x + 1, h - 4), scaled(key, 0.55f));
    for (float y : {h * 0.2f, h * 0.8f}) c.fill(box(6, y - 5, w - 6, y + 5), hex(0x2a2a2a));
    c.fill(cut(ellipse(w * 0.82f, h * 0.55f, 8, 8), ellipse(w * 0.82f, h * 0.55f, 5, 5)), hex(0x8a8a80));
}

// The code lock's and the button groups' pieces: round push buttons, square toggles, lamps
// and the bars that light when a puzzle is solved.
void pushButtonPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(ellipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1), scaled(key, 0.6f), 5, kInk);
    c.fill(ellipse(w / 2, h / 2, w * 0.34f, h * 0.34f), key);
}

void toggleButtonPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(0, 0, w, h, 12), scaled(key, 0.7f), 4, kInk);
    c.fill(box(w * 0.18f, h * 0.18f, w * 0.82f, h * 0.82f, 8), key);
}

// The sliders and the staged controls: flat in their colour over the middle, so that a
// test reads the colour and the tint of their key frames.

void sliderKnobPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(0, 0, w, h, 5), key, 2, scaled(key, 0.45f));
    c.fill(box(4, h / 2 - 1, w - 4, h / 2 + 1), scaled(key, 0.6f));
}

void sliderButtonPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(0, 0, w, h, 8), key, 2.5f, scaled(key, 0.45f));
    c.fill(box(w * 0.3f, h * 0.4f, w * 0.7f, h * 0.6f, 2), scaled(key, 0.7f));
}

void puzzleLampPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(ellipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1), key, 4, kBrass);
}

void solvedBarPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(0, 0, w, h, h / 3), key, 4, kBrass);
}

void controlWheelPicture(Canvas& c, Colour key) {
    // A wheel with one spoke that shows how far it has turned.
    const float w = c.width(), h = c.height(), cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 1;
    c.outlined(ellipse(cx, cy, r, r), key, 3, scaled(key, 0.45f));
    c.fill(segment(cx, cy, cx, cy - r * 0.9f, 4), scaled(key, 0.4f));
}

void controlLeverPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(0, 0, w, h, 6), key, 2.5f, scaled(key, 0.45f));
    c.fill(box(w * 0.2f, 3, w * 0.8f, 9, 2), scaled(key, 1.3f));
}

// The switches and cards puzzles' pieces.

// A lamp in a square brass frame, its glass the key colour.
void switchLampPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(0, 0, w, h, 8), kBrass, 3, kInk);
    c.outlined(ellipse(w / 2, h / 2, w * 0.38f, h * 0.38f), key, 2.5f, scaled(key, 0.5f));
}

// A card: the key colour inside a pale rim.
void memoryCardPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(0, 0, w, h, 8), hex(0xe8e0d0), 2, kInk);
    c.fill(box(8, 8, w - 8, h - 8, 5), key);
}

// A solved puzzle's plate: a flat bar of the key colour.
void puzzleDonePicture(Canvas& c, Colour key) { c.outlined(box(0, 0, c.width(), c.height(), 10), key, 3, kInk); }

void cabinetPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(0, 0, w, h), hex(0x7a5030), 8, kInk);
    c.fill(box(8, 8, w - 8, h - 8), key);
    c.fill(box(8, 8, w - 8, 18), scaled(key, 0.6f));
    c.outlined(box(8, h * 0.78f, w - 8, h * 0.78f + 8), hex(0x7a5030), 1.5f, kInk);
}

void cabinetDoorPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(0, 0, w, h, 3), key, 3, kInk);
    const Shape panel = box(16, 16, w - 16, h - 16, 4);
    c.fill(cut(panel, grown(panel, -3)), scaled(key, 0.7f));
    c.outlined(ellipse(w - 9, h / 2, 4, 10), kBrass, 1.2f, kInk);
}

void coinPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height(), r = std::min(w, h) / 2 - 0.5f;
    c.outlined(ellipse(w / 2, h / 2, r, r), key, 2.5f, scaled(key, 0.5f));
    c.fill(cut(ellipse(w / 2, h / 2, r * 0.72f, r * 0.72f), ellipse(w / 2, h / 2, r * 0.64f, r * 0.64f)),
           scaled(key, 0.75f));
    c.fill(segment(w * 0.3f, h * 0.22f, w * 0.2f, h * 0.4f, 1.2f), scaled(key, 1.2f));
}

void featherPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    const Shape vane = polygon(
        {{2, h - 2}, {w * 0.3f, h * 0.2f}, {w * 0.7f, 1}, {w - 1, 2}, {w * 0.75f, h * 0.55f}, {w * 0.35f, h - 4}});
    c.outlined(vane, key, 1.2f, scaled(key, 0.7f));
    c.fill(segment(4, h - 2, w - 4, 10, 0.9f), scaled(key, 0.6f));
    for (float t : {0.2f, 0.75f, 0.85f})
        c.fill(segment(w * t, h * 0.3f, w * t + 6, h * 0.15f, 0.6f), scaled(key, 0.8f));
}

void cupPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.fill(cut(ellipse(w * 0.82f, h * 0.5f, w * 0.18f, h * 0.18f), ellipse(w * 0.82f, h * 0.5f, w * 0.09f, h * 0.1f)),
           scaled(key, 0.7f));
    c.outlined(polygon({{2, h * 0.2f}, {w * 0.78f, h * 0.2f}, {w * 0.68f, h - 2}, {w * 0.12f, h - 2}}), key, 1.5f,
               scaled(key, 0.5f));
    c.outlined(ellipse(w * 0.4f, h * 0.2f, w * 0.38f, h * 0.08f), scaled(key, 0.55f), 1, scaled(key, 0.4f));
}

void candlePicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height(), cx = w / 2;
    c.outlined(box(cx - w * 0.32f, h * 0.3f, cx + w * 0.32f, h - 1, 2), key, 1.2f, scaled(key, 0.7f));
    c.fill(segment(cx, h * 0.3f, cx, h * 0.24f, 0.8f), kInk);
    c.fill(ellipse(cx, h * 0.14f, w * 0.22f, h * 0.12f), hex(0xf09030));
    c.fill(ellipse(cx, h * 0.16f, w * 0.1f, h * 0.07f), hex(0xfff0a0));
}

void bottlePicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height(), cx = w / 2;
    c.outlined(box(cx - w * 0.18f, 2, cx + w * 0.18f, h * 0.4f, 2), key, 1.2f, scaled(key, 0.5f));
    c.outlined(box(2, h * 0.36f, w - 2, h - 1, 6), key, 1.5f, scaled(key, 0.5f));
    c.fill(box(cx - w * 0.18f, 0, cx + w * 0.18f, 7, 1), hex(0xa07850));
    c.fill(segment(w * 0.22f, h * 0.48f, w * 0.22f, h * 0.88f, 1.5f), scaled(key, 1.5f));
}

void ringPicture(Canvas& c, Colour key) {
    // A gold ring seen from above at a slant: the inside of its band shows darker, and its
    // stone sits on top.
    const float w = c.width(), h = c.height(), cx = w / 2, cy = h * 0.58f;
    c.outlined(ellipse(cx, cy, w * 0.45f, h * 0.36f), key, 1.2f, scaled(key, 0.55f));
    c.fill(ellipse(cx, cy + 1, w * 0.26f, h * 0.18f), scaled(key, 0.7f));
    c.outlined(ellipse(cx, h * 0.2f, w * 0.16f, h * 0.16f), hex(0xd02040), 1.0f, scaled(key, 0.5f));
}

void chestPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(0, 0, w, h, 3), key, 3, kInk);
    for (float x : {w * 0.19f, w * 0.81f}) c.fill(box(x - 6, 3, x + 6, h - 3), hex(0x8a8a80));
    c.outlined(box(w / 2 - 10, 4, w / 2 + 10, 28, 2), kBrass, 1.5f, kInk);
    c.fill(ellipse(w / 2, 15, 2, 4), kInk);
}

void chestLidPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(0, 0, w, h, 5), key, 2.5f, kInk);
    for (float x : {w * 0.19f, w * 0.81f}) c.fill(box(x - 6, 2, x + 6, h - 2), hex(0x9a9a90));
}

void bootPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    const Shape shaft = box(w * 0.15f, 1, w * 0.68f, h * 0.8f, 3);
    const Shape foot = box(w * 0.1f, h * 0.62f, w - 1, h - 1, 7);
    const Colour rim = scaled(key, 0.5f);
    c.fill(shaft, rim);
    c.fill(foot, rim);
    c.fill(grown(shaft, -1.5f), key);
    c.fill(grown(foot, -1.5f), key);
    c.fill(box(w * 0.1f, h - 5, w - 1, h - 1, 2), hex(0x201008));
    c.fill(box(w * 0.15f, 1, w * 0.68f, 6, 2), scaled(key, 1.3f));
}

void hatPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    const Colour rim = scaled(key, 0.5f);
    c.outlined(ellipse(w / 2, h * 0.86f, w / 2 - 0.5f, h * 0.13f), key, 1.2f, rim);
    c.outlined(box(w * 0.22f, 1, w * 0.78f, h * 0.86f, 4), key, 1.2f, rim);
    c.fill(box(w * 0.22f + 1, h * 0.66f, w * 0.78f - 1, h * 0.78f), hex(0x8a2030));
}

// The colours puzzle: round pots of paint, plates to paint (white, tinted by their frames)
// and the finish plaque.
void coloursPaintPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(ellipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1), key, 3, kInk);
}

void coloursPlatePicture(Canvas& c, Colour key) {
    c.outlined(box(0, 0, c.width(), c.height(), 8), key, 4, scaled(key, 0.4f));
}

// The pieces puzzle: wooden blocks, the frames they go into (only a rim, so a block drawn
// behind shows through), and the lamps each combination lights.
void piecesBlockPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(0, 0, w, h, 6), key, 3, kInk);
    c.fill(box(w * 0.2f, h * 0.2f, w * 0.8f, h * 0.25f), scaled(key, 0.7f));
}

void piecesFramePicture(Canvas& c, Colour key) {
    const Shape outer = box(0, 0, c.width(), c.height(), 4);
    c.fill(cut(outer, grown(outer, -5)), key);
}


// The chains puzzle: slots sunk into the wall, the lamp under each slot (painted white and
// tinted by its frames), the links that are swapped and the plate shown when it is solved.
void chainsSlotPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(0, 0, w, h, 6), key, 3, kInk);
    c.fill(box(8, 8, w - 8, h - 8, 4), scaled(key, 0.6f));
}

void chainsMarkPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(0, 0, w, h, h / 2), key, 2, kInk);
}

// A link of a chain seen face on: a rounded body with the ring's groove, flat in the middle.
void chainsLinkPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(box(2, 8, w - 2, h - 8, (h - 16) / 2), key, 2, scaled(key, 0.45f));
    const Shape groove = box(w * 0.18f, h * 0.26f, w * 0.82f, h * 0.74f, h * 0.24f);
    c.fill(cut(groove, grown(groove, -3)), scaled(key, 0.6f));
}

// The dials puzzle: a dial with its pointer up at rest.
void dialsDialPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height(), r = std::min(w, h) / 2 - 0.5f;
    c.outlined(ellipse(w / 2, h / 2, r, r), key, 3, kInk);
    c.outlined(polygon({{w / 2, h * 0.1f}, {w * 0.58f, h / 2}, {w * 0.42f, h / 2}}), hex(0xe0d8c0), 1.5f, kInk);
    c.outlined(ellipse(w / 2, h / 2, r * 0.12f, r * 0.12f), kBrass, 1.2f, kInk);
}

// The gears puzzle: a toothed wheel, one tooth marked so that a turn shows, flat in its
// colour around the middle.
void gearsWheelPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height(), cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 1;
    constexpr int kTeeth = 10;
    std::vector<Point> rim;
    for (int i = 0; i < kTeeth * 4; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f * 2.0f / (kTeeth * 4);
        const float radius = (i % 4) < 2 ? r : r * 0.8f;
        rim.push_back({cx + radius * std::sin(a), cy - radius * std::cos(a)});
    }
    c.outlined(polygon(rim), key, 2.5f, kInk);
    c.fill(segment(cx, cy - r * 0.45f, cx, cy - r * 0.75f, 3), scaled(key, 0.5f));
    c.outlined(ellipse(cx, cy, r * 0.12f, r * 0.12f), kBrass, 1.2f, kInk);
}

// Inventory items: a thing on its own, outlined so that it reads on the panel.

void itemKeyPicture(Canvas& c, Colour key) { keyShape(c, key, c.width(), c.height()); }

void itemOilCanPicture(Canvas& c, Colour key) {
    const Colour rim = scaled(key, 0.4f);
    c.fill(segment(40, 28, 60, 8, 3.5f), rim);
    c.fill(segment(40, 28, 60, 8, 2), scaled(key, 0.8f));
    c.outlined(cut(ellipse(14, 36, 12, 14), ellipse(14, 36, 6, 8)), scaled(key, 0.8f), 1.5f, rim);
    c.outlined(box(8, 24, 52, 60, 6), key, 2, rim);
    c.outlined(box(24, 14, 36, 26, 2), kBrass, 1.5f, rim);
    c.fill(box(12, 30, 18, 54, 2), scaled(key, 1.35f));
}

// The medallion, drawn in a 64 x 64 frame mapped to the canvas by scale and offset, with
// a jagged break where the halves meet when only one side is drawn.
void amuletDisc(Canvas& c, Colour key, float left, float right, float k = 1, float dx = 0, float dy = 0) {
    const float cx = 32 * k + dx, cy = 36 * k + dy;
    const float x0 = dx, x1 = 64 * k + dx, y0 = dy, y1 = 64 * k + dy;
    const Shape disc = ellipse(cx, cy, 24 * k, 24 * k);
    const Colour rim = scaled(key, 0.45f);
    const bool whole = left <= 0 && right >= 64;
    auto clipped = [&](const Shape& s) {
        if (whole) return s;
        std::vector<Point> zig;
        const bool keepLeft = left <= 0;
        for (int i = 0; i <= 8; ++i) zig.push_back({cx + ((i % 2) ? 4.0f : -4.0f) * k, (8 + i * 7.0f) * k + dy});
        std::vector<Point> area;
        area.push_back({keepLeft ? x0 : x1, y0});
        for (const Point& p : zig) area.push_back(p);
        area.push_back({keepLeft ? x0 : x1, y1});
        const Shape region = polygon(area);
        auto ds = s.distance, dr = region.distance;
        return Shape{s.x0, s.y0, s.x1, s.y1, [ds, dr](float x, float y) { return std::max(ds(x, y), dr(x, y)); }};
    };
    c.fill(clipped(disc), rim);
    c.fill(clipped(grown(disc, -2 * k)), key);
    c.fill(clipped(cut(ellipse(cx, cy, 17 * k, 17 * k), ellipse(cx, cy, 15 * k, 15 * k))), scaled(key, 0.7f));
    c.fill(clipped(ellipse(cx, cy, 8 * k, 8 * k)), hex(0x40a0c0));
    c.fill(clipped(ellipse(cx - 3 * k, cy - 3 * k, 2.5f * k, 2.5f * k)), hex(0xc0f0ff));
    if (whole) c.fill(cut(ellipse(cx, 8 * k + dy, 6 * k, 6 * k), ellipse(cx, 8 * k + dy, 3 * k, 3 * k)), kBrass);
}

void itemAmuletPicture(Canvas& c, Colour key) { amuletDisc(c, key, 0, 64); }
void itemAmuletHalfLeftPicture(Canvas& c, Colour key) { amuletDisc(c, key, 0, 36); }
void itemAmuletHalfRightPicture(Canvas& c, Colour key) { amuletDisc(c, key, 28, 64); }

// The halves in the amulets case: side by side, they make one medallion whose middle is
// where the two pictures meet.
constexpr float kCaseAmuletScale = 3.125f;
void caseAmuletLeftPicture(Canvas& c, Colour key) {
    amuletDisc(c, key, 0, 36, kCaseAmuletScale, c.width() - 32 * kCaseAmuletScale, c.height() / 2 - 36 * kCaseAmuletScale);
}
void caseAmuletRightPicture(Canvas& c, Colour key) {
    amuletDisc(c, key, 28, 64, kCaseAmuletScale, -32 * kCaseAmuletScale, c.height() / 2 - 36 * kCaseAmuletScale);
}

// The amulets case: a wooden frame round a velvet bed with the hollow the medallion fits.
void progressamuletsBackground(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.outlined(cut(box(0, 0, w, h), box(40, 40, w - 40, h - 40)), hex(0x6a4424), 3, kInk);
    for (float x = 70; x < w; x += 140) c.fill(box(x, 6, x + 2, 34), hex(0x4a2e16));
    c.fill(cut(box(40, 40, w - 40, h - 40), box(60, 60, w - 60, h - 60)), scaled(key, 0.6f));
    c.fill(cut(ellipse(w / 2, h / 2, 78, 78), ellipse(w / 2, h / 2, 70, 70)), scaled(key, 0.55f));
    c.fill(box(80, h - 56, w - 80, h - 50), kBrass);
}

// Cursors, 32 x 32, with a dark outline so they read on any background. Their hot spots are
// in the cursor scenes (content/zip/scenes/cursors): the arrow's tip, the fingertip, the
// middle of the grabbing hand, the cog's hub and the lens's middle.

const Colour kCursorRim = hex(0x101010);

void cursorDefaultPicture(Canvas& c, Colour key) {
    const Shape arrow = polygon({{0, 0}, {0, 25}, {6.5f, 19.5f}, {11, 29}, {15.5f, 27}, {11, 18}, {19, 18}});
    c.fill(grown(arrow, 1.0f), kCursorRim);
    c.fill(grown(arrow, -0.8f), key);
}

void handShape(Canvas& c, Colour key, bool pointing) {
    std::vector<Shape> parts;
    parts.push_back(box(6, 14, 27, 31, 5));
    if (pointing) {
        parts.push_back(segment(11, 4, 11, 18, 3.5f));
        for (float x : {16.0f, 20.5f, 25.0f}) parts.push_back(segment(x, 14, x, 18, 2.2f));
    } else {
        parts.push_back(segment(9.5f, 5, 10.5f, 18, 2.5f));
        parts.push_back(segment(15, 3, 15.5f, 18, 2.5f));
        parts.push_back(segment(20.5f, 4, 20.5f, 18, 2.5f));
        parts.push_back(segment(25.5f, 8, 25, 18, 2.3f));
    }
    parts.push_back(segment(4, 16, 8, 24, 2.8f));
    for (const Shape& s : parts) c.fill(grown(s, 1.0f), kCursorRim);
    for (const Shape& s : parts) c.fill(grown(s, -0.6f), key);
    c.fill(segment(10, 27, 22, 27, 0.6f), scaled(key, 0.6f));
}

void cursorHandPicture(Canvas& c, Colour key) { handShape(c, key, true); }
void cursorTakePicture(Canvas& c, Colour key) { handShape(c, key, false); }

void cursorApplyPicture(Canvas& c, Colour key) {
    // A cog: teeth round a solid hub.
    std::vector<Point> teeth;
    for (int i = 0; i < 16; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 8.0f + 0.2f;
        const float r = (i % 2 == 0) ? 14.5f : 10.5f;
        teeth.push_back({16 + r * std::cos(a - 0.18f), 16 + r * std::sin(a - 0.18f)});
        teeth.push_back({16 + r * std::cos(a + 0.18f), 16 + r * std::sin(a + 0.18f)});
    }
    const Shape cog = polygon(teeth);
    c.fill(grown(cog, 1.0f), kCursorRim);
    c.fill(grown(cog, -0.6f), key);
    c.fill(cut(ellipse(16, 16, 5.5f, 5.5f), ellipse(16, 16, 4, 4)), scaled(key, 0.55f));
}

void cursorZoomPicture(Canvas& c, Colour key) {
    const Shape handle = segment(18, 18, 29, 29, 3.2f);
    const Shape lens = ellipse(12, 12, 10.5f, 10.5f);
    c.fill(grown(handle, 1.0f), kCursorRim);
    c.fill(handle, hex(0x5a3a1e));
    c.fill(grown(lens, 1.0f), kCursorRim);
    c.fill(lens, key);
    c.fill(ellipse(12, 12, 7.5f, 7.5f), mixed(key, hex(0xe0f0ff), 0.6f));
    c.fill(segment(8, 9, 10, 7, 1.2f), hex(0xffffff));
}

// The forest's signpost of the places around: a post with three boards pointing away.
void signpostPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height(), cx = w / 2;
    c.outlined(box(cx - 6, h * 0.2f, cx + 6, h - 2), kWood, 2, kInk);
    c.outlined(polygon({{4, h * 0.14f}, {w - 16, h * 0.14f}, {w - 4, h * 0.26f}, {w - 16, h * 0.38f}, {4, h * 0.38f}}),
               key, 2, kInk);
    c.outlined(polygon({{16, h * 0.44f}, {w - 4, h * 0.44f}, {w - 4, h * 0.62f}, {16, h * 0.62f}, {4, h * 0.53f}}),
               scaled(key, 0.9f), 2, kInk);
    c.fill(box(cx - 6, h * 0.14f + 6, cx + 6, h * 0.38f - 6), key);
    for (float y : {h * 0.26f, h * 0.53f}) c.fill(segment(w * 0.22f, y, w * 0.42f, y, 1.5f), hex(0x3a2414));
    c.fill(ellipse(cx, h - 4, 16, 4), hex(0x2a2014, 0.6f));
}

// The locations map: a sheet of parchment with the roads between the places the map scene
// puts on it (town, gallery, storeroom, the road in, forest, cave and mine).
void mapBackground(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.everywhere([key](float x, float y) { return scaled(key, 0.92f + 0.16f * noise(x, y, 24)); });
    const Paint sheet = [key](float x, float y) { return scaled(key, 1.0f + 0.08f * noise(x, y, 9)); };
    c.outlined(box(24, 24, w - 24, h - 24, 12), sheet, 4, scaled(key, 0.45f));
    const Colour road = scaled(key, 0.62f);
    const struct {
        float ax, ay, bx, by;
    } roads[] = {{155, 520, 405, 450}, {405, 450, 405, 220},  {405, 220, 155, 220},
                 {405, 450, 775, 450}, {775, 450, 1075, 230}, {775, 450, 1075, 510}};
    for (const auto& r : roads) c.fill(segment(r.ax, r.ay, r.bx, r.by, 7), road);
    // Trees round the forest, hills behind the cave and the mine, a river by the town.
    for (float x = 630; x < 880; x += 46) firTree(c, x, 380 + 16 * noise(x, 3, 30), 60, scaled(kLeaves, 1.4f));
    for (float x : {1000.0f, 1120.0f, 1240.0f})
        c.outlined(polygon({{x - 60, 420}, {x, 350 + 20 * noise(x, 1, 40)}, {x + 60, 420}}), scaled(key, 0.8f), 2,
                   scaled(key, 0.5f));
    c.fill(segment(560, 40, 600, 740, 10), hex(0x5a7a9a, 0.7f));
}

// The notebook: the journal lying in the town, the HUD's book with the ring its button
// lights, and the arrows that turn the book's spreads.
void bookCover(Canvas& c, Colour key, float x0, float y0, float x1, float y1) {
    // The pages' edge along the bottom and the right, under the cover.
    c.outlined(box(x0 + 3, y0 + 4, x1, y1, 3), hex(0xe8dcc0), 1.5f, kInk);
    c.outlined(box(x0, y0, x1 - 4, y1 - 4, 3), key, 2, kInk);
    // The spine's band and a brass clasp.
    c.fill(box(x0 + 2, y0 + 2, x0 + (x1 - x0) * 0.16f, y1 - 6), scaled(key, 0.7f));
    const float cy = (y0 + y1) / 2 - 2;
    c.outlined(box(x1 - 14, cy - 5, x1 - 2, cy + 5, 2), kBrass, 1.2f, kInk);
}

void journalPicture(Canvas& c, Colour key) { bookCover(c, key, 1, 1, c.width() - 1, c.height() - 1); }

void hudBookPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    bookCover(c, key, w * 0.18f, h * 0.12f, w * 0.82f, h * 0.88f);
    // A gilt line round the cover.
    c.fill(cut(box(w * 0.3f, h * 0.22f, w * 0.74f, h * 0.76f), box(w * 0.32f, h * 0.24f, w * 0.72f, h * 0.74f)),
           kBrass);
}

void hudBookRingPicture(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.fill(cut(box(1, 1, w - 1, h - 1, 12), box(6, 6, w - 6, h - 6, 8)), key);
    c.fill(cut(box(5, 5, w - 5, h - 5, 9), box(6, 6, w - 6, h - 6, 8)), kInk);
}

void arrowPicture(Canvas& c, Colour key, bool right) {
    const float w = c.width(), h = c.height();
    c.outlined(ellipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1), scaled(key, 0.55f), 2, kInk);
    const float tip = right ? w * 0.74f : w * 0.26f, back = right ? w * 0.36f : w * 0.64f;
    c.outlined(polygon({{tip, h / 2}, {back, h * 0.26f}, {back, h * 0.74f}}), key, 1.5f, kInk);
}

void arrowLeftPicture(Canvas& c, Colour key) { arrowPicture(c, key, false); }

void arrowRightPicture(Canvas& c, Colour key) { arrowPicture(c, key, true); }

// The start-up logos: each on a dark field, its emblem's body flat in the picture's own
// colour over the middle, where the play tests look.
void logoField(Canvas& c, Colour key) {
    const float w = c.width(), h = c.height();
    c.everywhere(vertical(hex(0x0c0c14), hex(0x18141c), 0, h));
    glow(c, w / 2, h / 2, std::min(w, h) * 0.6f, scaled(key, 0.5f), 0.35f);
    // A few faint stars toward the corners.
    for (int i = 0; i < 24; ++i) {
        const float x = w * hash(i, 3), y = h * hash(i, 11);
        if (std::fabs(x - w / 2) < w * 0.3f && std::fabs(y - h / 2) < h * 0.3f) continue;
        c.fill(ellipse(x, y, 1.5f, 1.5f), hex(0xe0e0f0, 0.7f));
    }
}

void logoStudioPicture(Canvas& c, Colour key) {
    // A shield with a brass band across its top and a keyhole low down.
    logoField(c, key);
    const float w = c.width(), h = c.height(), cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.32f;
    const Shape shield = polygon(
        {{cx - r, cy - r}, {cx + r, cy - r}, {cx + r, cy + r * 0.3f}, {cx, cy + r * 1.25f}, {cx - r, cy + r * 0.3f}});
    c.outlined(shield, key, std::max(3.0f, r / 20), kInk);
    c.outlined(box(cx - r * 0.96f, cy - r * 0.96f, cx + r * 0.96f, cy - r * 0.8f), kBrass, 2, scaled(kBrass, 0.6f));
    const float hole = cy + r * 0.55f;
    c.fill(ellipse(cx, hole, r * 0.1f, r * 0.1f), kInk);
    c.fill(polygon({{cx - r * 0.05f, hole}, {cx + r * 0.05f, hole}, {cx + r * 0.09f, hole + r * 0.3f},
                    {cx - r * 0.09f, hole + r * 0.3f}}),
           kInk);
}

void logoEnginePicture(Canvas& c, Colour key) {
    // A cog whose teeth ring a wide flat face.
    logoField(c, key);
    const float w = c.width(), h = c.height(), cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.36f;
    std::vector<Point> teeth;
    for (int i = 0; i < 24; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 12.0f;
        const float radius = (i % 2 == 0) ? r : r * 0.86f;
        teeth.push_back({cx + radius * std::cos(a - 0.12f), cy + radius * std::sin(a - 0.12f)});
        teeth.push_back({cx + radius * std::cos(a + 0.12f), cy + radius * std::sin(a + 0.12f)});
    }
    c.outlined(polygon(teeth), key, std::max(3.0f, r / 25), kInk);
    c.fill(cut(ellipse(cx, cy, r * 0.7f, r * 0.7f), ellipse(cx, cy, r * 0.62f, r * 0.62f)), scaled(key, 0.6f));
}

void logoTitlePicture(Canvas& c, Colour key) {
    // A ribbon across the middle with swallowtail ends.
    logoField(c, key);
    const float w = c.width(), h = c.height(), cy = h / 2, half = h * 0.12f;
    for (float side : {-1.0f, 1.0f}) {
        const float outer = w / 2 + side * w * 0.44f, inner = w / 2 + side * w * 0.32f;
        c.outlined(polygon({{inner, cy - half * 0.6f},
                            {outer, cy - half * 0.6f},
                            {outer - side * w * 0.04f, cy + half * 0.3f},
                            {outer, cy + half * 1.2f},
                            {inner, cy + half * 1.2f}}),
                   scaled(key, 0.7f), 2, kInk);
    }
    c.outlined(box(w * 0.18f, cy - half, w * 0.82f, cy + half, 4), key, 3, kInk);
    c.fill(box(w * 0.2f, cy - half * 0.8f, w * 0.8f, cy - half * 0.7f), scaled(key, 1.25f));
}

const std::map<std::string, void (*)(Canvas&, Colour)>& pictures() {
    static const std::map<std::string, void (*)(Canvas&, Colour)> table = {
        // The start-up logos.
        {"logo_studio", logoStudioPicture},
        {"logo_engine", logoEnginePicture},
        {"logo_title", logoTitlePicture},
        {"location01_background", location01Background},
        {"town_background", townBackground},
        {"town_desk_background", townDeskBackground},
        {"forest_background", forestBackground},
        {"cave_background", caveBackground},
        {"mine_background", mineBackground},
        {"gallery_background", galleryBackground},
        {"hermit_background", hermitBackground},
        {"mine_beam", mineBeamPicture},
        {"mine_rocks", mineRocksPicture},
        {"mine_cart", mineCartPicture},
        {"hermit_figure", hermitPicture},
        {"hermit_lantern", lampPicture},
        {"hermit_glow", goalPicture},
        {"storeroom_background", storeroomBackground},
        {"progressamulets_background", progressamuletsBackground},
        {"doorway", doorwayPicture},
        {"door", doorPicture},
        {"desk_key", deskKeyPicture},
        {"box", boxPicture},
        {"box_lid", boxLidPicture},
        {"lamp", lampPicture},
        {"signpost", signpostPicture},
        {"map_background", mapBackground},
        {"goal", goalPicture},
        {"cave_glow", caveGlowPicture},
        {"moth", mothPicture},
        {"storeroom_door", smallDoorPicture},
        {"cabinet", cabinetPicture},
        {"cabinet_door", cabinetDoorPicture},
        {"coin", coinPicture},
        {"feather", featherPicture},
        {"cup", cupPicture},
        {"candle_a", candlePicture},
        {"candle_b", candlePicture},
        {"candle_c", candlePicture},
        {"bottle", bottlePicture},
        {"ring", ringPicture},
        {"chest", chestPicture},
        {"chest_lid", chestLidPicture},
        {"boot_left", bootPicture},
        {"boot_right", bootPicture},
        {"hat", hatPicture},
        {"amulet_left", caseAmuletLeftPicture},
        {"amulet_right", caseAmuletRightPicture},
        {"item_key", itemKeyPicture},
        {"item_oil_can", itemOilCanPicture},
        {"item_amulet", itemAmuletPicture},
        {"item_amulet_half_left", itemAmuletHalfLeftPicture},
        {"item_amulet_half_right", itemAmuletHalfRightPicture},
        {"cursor_default", cursorDefaultPicture},
        {"cursor_hand", cursorHandPicture},
        {"cursor_take", cursorTakePicture},
        {"cursor_apply", cursorApplyPicture},
        {"cursor_zoom", cursorZoomPicture},
        // The notebook's journal, book, ring and arrows.
        {"journal", journalPicture},
        {"hud_book", hudBookPicture},
        {"hud_book_ring", hudBookRingPicture},
        {"notebook_arrow_left", arrowLeftPicture},
        {"notebook_arrow_right", arrowRightPicture},
        // The gallery's puzzles: their rooms and the small doors to them ("way_lock"...).
        {"way", smallDoorPicture},
        {"lock_background", puzzleRoomBackground},
        // The lock puzzle's pieces.
        {"lock_button", pushButtonPicture},
        {"lock_done", solvedBarPicture},
        {"groups_background", puzzleRoomBackground},
        // The groups puzzle's pieces.
        {"groups_button", toggleButtonPicture},
        {"groups_lamp", puzzleLampPicture},
        {"groups_done", solvedBarPicture},
        {"chains_background", puzzleRoomBackground},
        // The chains puzzle's pieces.
        {"chains_slot", chainsSlotPicture},
        {"chains_mark", chainsMarkPicture},
        {"chains_link", chainsLinkPicture},
        {"chains_done", puzzleDonePicture},
        {"dials_background", puzzleRoomBackground},
        // The dials puzzle's pieces.
        {"dials_dial", dialsDialPicture},
        {"dials_done", puzzleDonePicture},
        {"colours_background", puzzleRoomBackground},
        // The colours puzzle's pieces.
        {"colours_paint", coloursPaintPicture},
        {"colours_plate", coloursPlatePicture},
        {"colours_done", puzzleDonePicture},
        {"pieces_background", puzzleRoomBackground},
        // The pieces puzzle's pieces.
        {"pieces_block", piecesBlockPicture},
        {"pieces_frame", piecesFramePicture},
        {"pieces_lamp", puzzleLampPicture},
        {"pieces_done", puzzleDonePicture},
        {"sliders_background", puzzleRoomBackground},
        // The sliders puzzle's pieces.
        {"sliders_knob", sliderKnobPicture},
        {"sliders_button", sliderButtonPicture},
        {"sliders_lamp", puzzleLampPicture},
        {"sliders_done", puzzleLampPicture},
        {"controls_background", puzzleRoomBackground},
        // The controls puzzle's pieces.
        {"controls_wheel", controlWheelPicture},
        {"controls_lever", controlLeverPicture},
        {"controls_done", puzzleLampPicture},
        {"switches_background", puzzleRoomBackground},
        // The switches puzzle's pieces.
        {"switches_switch", switchLampPicture},
        {"switches_done", puzzleDonePicture},
        {"cards_background", puzzleRoomBackground},
        // The cards puzzle's pieces.
        {"cards_card", memoryCardPicture},
        {"cards_done", puzzleDonePicture},
        {"cycles_background", puzzleRoomBackground},
        // The cycles puzzle's pieces.
        {"cycles_button", toggleButtonPicture},
        {"cycles_lamp", puzzleLampPicture},
        {"cycles_cover", puzzleDonePicture},
        {"cycles_done", puzzleDonePicture},
        {"jigsaw_background", puzzleRoomBackground},
        // The jigsaw puzzle's pieces.
        {"jigsaw_frame", piecesFramePicture},
        {"jigsaw_piece", piecesBlockPicture},
        {"jigsaw_done", puzzleDonePicture},
        {"swaps_background", puzzleRoomBackground},
        // The swaps puzzle's pieces.
        {"swaps_face", piecesBlockPicture},
        {"swaps_done", puzzleDonePicture},
        {"symbols_background", puzzleRoomBackground},
        // The symbols puzzle's pieces.
        {"symbols_sign", memoryCardPicture},
        {"symbols_glow", puzzleLampPicture},
        {"symbols_seal", solvedBarPicture},
        {"symbols_done", puzzleDonePicture},
        {"paths_background", puzzleRoomBackground},
        // The paths puzzle's pieces.
        {"paths_track", chainsMarkPicture},
        {"paths_turn", pushButtonPicture},
        {"paths_tile", piecesBlockPicture},
        {"paths_done", puzzleDonePicture},
        {"keypaths_background", puzzleRoomBackground},
        // The keypaths puzzle's pieces.
        {"keypaths_track", chainsMarkPicture},
        {"keypaths_turn", pushButtonPicture},
        {"keypaths_stone", piecesBlockPicture},
        {"keypaths_key", itemKeyPicture},
        {"keypaths_done", puzzleDonePicture},
        {"places_background", puzzleRoomBackground},
        // The places puzzle's pieces.
        {"places_wheel", controlWheelPicture},
        {"places_frame", piecesFramePicture},
        {"places_block", piecesBlockPicture},
        {"places_done", puzzleDonePicture},
        {"gears_background", puzzleRoomBackground},
        // The gears puzzle's pieces.
        {"gears_mark", puzzleLampPicture},
        {"gears_wheel", gearsWheelPicture},
        {"gears_start", pushButtonPicture},
        {"gears_done", puzzleDonePicture},
        {"pairswap_background", puzzleRoomBackground},
        // The pairswap puzzle's pieces.
        {"pairswap_body", piecesBlockPicture},
        {"pairswap_mark", puzzleLampPicture},
        {"pairswap_glint", puzzleLampPicture},
        {"pairswap_plate", solvedBarPicture},
        {"pairswap_lamp", puzzleLampPicture},
        {"pairswap_done", puzzleDonePicture},
        {"groupswap_background", puzzleRoomBackground},
        // The groupswap puzzle's pieces.
        {"groupswap_tile", memoryCardPicture},
        {"groupswap_slot", solvedBarPicture},
        {"groupswap_done", puzzleDonePicture},
        {"rails_background", puzzleRoomBackground},
        // The rails puzzle's pieces.
        {"rails_rail", solvedBarPicture},
        {"rails_knob", sliderKnobPicture},
        {"rails_button", sliderButtonPicture},
        {"rails_glow", puzzleDonePicture},
        {"rails_gauge", solvedBarPicture},
        {"rails_done", puzzleLampPicture},
        {"tiles_background", puzzleRoomBackground},
        // The tiles puzzle's pieces.
        {"tiles_spot", chainsSlotPicture},
        {"tiles_tile", memoryCardPicture},
        {"tiles_done", puzzleLampPicture},
        {"zones_background", puzzleRoomBackground},
        // The zones puzzle's pieces.
        {"zones_pad", chainsSlotPicture},
        {"zones_tile", toggleButtonPicture},
        {"zones_done", puzzleDonePicture},
        {"discs_background", puzzleRoomBackground},
        // The discs puzzle's pieces.
        {"discs_disc", dialsDialPicture},
        {"discs_done", puzzleDonePicture},
        {"telescope_background", puzzleRoomBackground},
        // The telescope puzzle's pieces.
        {"telescope_sight", puzzleLampPicture},
        {"telescope_star", puzzleLampPicture},
        {"telescope_meter", solvedBarPicture},
        {"telescope_done", puzzleDonePicture},
    };
    return table;
}

// A name the table lacks takes the picture of its head: "lock_button_2" paints as
// "lock_button", so the pieces of one kind share their picture.
std::map<std::string, void (*)(Canvas&, Colour)>::const_iterator findPicture(std::string name) {
    for (;;) {
        const auto found = pictures().find(name);
        const size_t cut = name.find_last_of('_');
        if (found != pictures().end() || cut == std::string::npos) return found;
        name.resize(cut);
    }
}

}  // namespace

bool isPicture(const std::string& name) { return findPicture(name) != pictures().end(); }

std::vector<std::string> pictureNames() {
    std::vector<std::string> names;
    for (const auto& entry : pictures()) names.push_back(entry.first);
    return names;
}

bool paintPicture(const std::string& name, uint32_t width, uint32_t height, const uint8_t colour[4], RgbaImage& out,
                  std::string& error) {
    const auto found = findPicture(name);
    if (found == pictures().end()) {
        error = "no picture '" + name + "'";
        return false;
    }
    if (width == 0 || height == 0 || width > 8192 || height > 8192) {
        error = "width and height must be 1 to 8192";
        return false;
    }
    out = RgbaImage(width, height);
    Canvas canvas(out);
    // Backgrounds start as their flat colour; the others on a clear field.
    if (name.size() > 11 && name.compare(name.size() - 11, 11, "_background") == 0) {
        const Colour key = fromBytes(colour);
        canvas.everywhere([key](float, float) { return Colour{key.r, key.g, key.b, 1.0f}; });
    }
    found->second(canvas, fromBytes(colour));
    return true;
}

}  // namespace imagegen

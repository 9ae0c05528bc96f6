/*
 * Plays the opening logos one after another and then asks for the main menu. load reads the XML
 * list and turns each entry into a Logo record with a sprite, a duration and a skip flag. Each
 * update handles input first, then adds time to the current logo and moves mCurrent on when its
 * time is up; render draws that logo and sets the render system's fade from its elapsed time. When
 * mCurrent passes the last record, finish requests the menu, and onDeactivate restores the fade
 * and frees the sprites.
 */
#include "menus/logo_game_state.h"

#include <algorithm>
#include <memory>

#include <pugixml.hpp>

#include "app_state_manager.h"
#include "content_io/file_system.h"
#include "drawing/render_system.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "drawing/texture_manager.h"
#include "foundation/config_manager.h"
#include "foundation/engine_allocators.h"
#include "foundation/fatal_error.h"
#include "foundation/log_system.h"
#include "images/png_image.h"
#include "input/input_manager.h"
#include "input/keyboard_device.h"

namespace HOG {

namespace {

constexpr const char* kPackage = "default";
constexpr const char* kSource = "logo_game_state";
// Escape, Enter and Space.
constexpr uint8_t kSkipKeys[] = {27, 13, 32};
// Caps the wait before a skip counts. A 3 second logo has a third of 1 second, so 0.5 applies; a
// 0.9 second logo can be skipped after 0.3.
constexpr float kMaxSkipThreshold = 0.5f;

// A name that climbs out of the logo folders or names a place of its own.
bool isRefusedName(const std::string& name) {
    if (name.empty()) return false;
    // A leading separator or a colon, as in a drive letter, marks a name with a root of its own.
    if (name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos) return true;
    // Compares whole path segments, so "a/../b" is refused while "a..b.png" passes. A name ending
    // in a separator gives one last empty segment with start equal to the size, which compare
    // still accepts; a larger start would throw.
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = name.find_first_of("/\\", start);
        const size_t stop = end == std::string::npos ? name.size() : end;
        if (name.compare(start, stop - start, "..") == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

}  // namespace

LogoGameState::~LogoGameState() { unload(); }

std::string LogoGameState::picturePath(const std::string& name, bool localized, const std::string& language) {
    // The empty result is the refusal signal that readLogo checks for.
    if (isRefusedName(name)) return std::string();
    if (!localized) return "/pc_logo/" + name;
    if (language == "local") return "/pc_localization/" + name;
    return "/pc_localization/" + language + "/" + name;
}

float LogoGameState::fadeFactor(float elapsed, float duration) {
    return std::max(0.0f, std::min(elapsed, 1.0f) * std::min(duration - elapsed, 1.0f));
}

void LogoGameState::load() {
    if (mListLoaded != 0) return;
    mCurrent = 0;
    loadLogos();
    // Set even when the list could not be read: update then finds no logos and goes straight to
    // finish, so the program does not stay on an empty screen.
    mListLoaded = 1;
}

void LogoGameState::loadLogos() {
    QN::FileSystem* files = QN::FileSystem::getInstance();
    files->setPath(kListName, kListPath, kPackage);
    std::unique_ptr<QN::File> file(files->open(kListName, kPackage));
    if (!file) {
        QN::log("Failed to load logo.xml");
        return;
    }
    // The list is read into this thread's scratch and parsed into the document's own
    // memory, so the scratch goes back straight after the parse.
    QN::EngineAllocators* allocators = QN::EngineAllocators::getInstancePtr();
    StackAllocator* stack = allocators != nullptr ? allocators->getStackAllocator() : nullptr;
    // alloc fills in the mark, and rewinding to it later gives the block back.
    size_t mark = 0;
    char* block = nullptr;
    int32_t size = 0;
    const QN::WholeFileStatus status = QN::FileSystem::readWhole(
        *file, kListName,
        [&](size_t bytes) -> char* {
            void* taken = stack != nullptr ? stack->alloc(bytes, &mark) : nullptr;
            if (taken == nullptr) {
                QN::reportAssert("QN", "Failed to allocate memory block for reading logo.xml", kSource, 114);
            }
            block = static_cast<char*>(taken);
            return block;
        },
        size);
    file.reset();
    pugi::xml_document document;
    pugi::xml_parse_result parsed;
    if (status == QN::WholeFileStatus::Read) parsed = document.load_buffer(block, static_cast<size_t>(size));
    // Must come after load_buffer, which reads from the block, and before the status check, so
    // that a failed read returns its scratch too. A non-null block implies a non-null stack.
    if (block != nullptr) stack->rewind(mark);
    if (status != QN::WholeFileStatus::Read) {
        QN::log("Failed to load logo.xml");
        return;
    }
    // A list that does not parse shows no logos, like a missing one: the menu follows.
    if (!parsed && parsed.status != pugi::status_no_document_element) {
        QN::log("Failed to parse XML: logo.xml: %s at byte %lld", parsed.description(),
                static_cast<long long>(parsed.offset));
        return;
    }

    // A missing root gives a null node, whose child loops simply run zero times. That also covers
    // a document without any element, which passes the parse check above.
    const pugi::xml_node root = document.child("root");
    if (!root) QN::log("logo.xml has no root element: no logos");
    size_t count = 0;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) ++count;
    }
    mLogos.reserve(count);
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        Logo logo;
        // Missing attributes mean a duration of 0, not skippable and not localized. A logo of zero
        // duration is passed over at the first update with a positive dt.
        logo.duration = child.attribute("duration").as_float(0.0f);
        logo.skippable = child.attribute("esc").as_uint(0);
        const bool localized = child.attribute("localized").as_uint(0) != 0;
        if (readLogo(child.attribute("name").as_string(""), localized, logo)) mLogos.push_back(logo);
    }
}

// False drops the entry from the sequence; true with no sprite keeps it as a timed black screen. A
// refused name, an unreadable file or a damaged PNG gives false, while a file in another format or
// a texture that could not be created gives true.
bool LogoGameState::readLogo(const char* name, bool localized, Logo& logo) {
    const QN::ConfigManager* config = QN::ConfigManager::getInstancePtr();
    const std::string path = picturePath(name, localized, config != nullptr ? config->getCurrentLanguage() : "");
    if (path.empty()) {
        QN::log("Logo picture refused: %s", name);
        return false;
    }
    QN::FileSystem* files = QN::FileSystem::getInstance();
    files->setPath(name, path.c_str(), kPackage);
    QN::WholeFile whole;
    const QN::WholeFileStatus status = files->readWhole(name, kPackage, whole);
    if (status != QN::WholeFileStatus::Read) {
        QN::log("Logo picture %s (%s) cannot be read; the logo is left out", name, path.c_str());
        return false;
    }
    auto image = std::make_unique<QN::PngImage>();
    std::string error;
    const int decoded =
        image->decode(reinterpret_cast<const uint8_t*>(whole.data.get()), static_cast<size_t>(whole.size), error);
    // The file's bytes are no longer needed once decoded, so they are freed before the padding and
    // the texture take more memory.
    whole.data.reset();
    // Not a PNG at all: the logo keeps its time on a black screen.
    if (decoded == QN::IMAGE_NOT_THIS_FORMAT) return true;
    if (decoded != QN::IMAGE_DECODED || image->getWidth() == 0 || image->getHeight() == 0) {
        QN::log("Logo picture %s: %s; the logo is left out", name,
                error.empty() ? "the picture has no pixels" : error.c_str());
        return false;
    }
    // The size is taken before padding. A 640x480 picture may become 1024x512, and the frame
    // rectangle and the proportions must still use 640x480 or the padding would show. The image is
    // also given up with release below, so it cannot be asked afterwards.
    const float width = static_cast<float>(image->getWidth());
    const float height = static_cast<float>(image->getHeight());
    image->padToPowerOfTwo();
    QN::Texture* texture = QN::TextureManager::getInstance()->createTexture(image.release(), name, kPackage);
    if (texture == nullptr) return true;
    QN::Sprite* sprite = QN::SpriteManager<QN::Sprite>::getInstance()->createSprite(texture);
    sprite->setFrameRect(QN::Rect(0.0f, 0.0f, width, height), 0, true);
    // The picture fills the workspace's height, centred across it.
    const QN::Vector2<float> workspace = QN::getWorkspaceResolution();
    // An 800x600 picture in a 1600x900 workspace becomes 800 / 600 * 900 = 1200 wide and starts at
    // x = (1600 - 1200) / 2 = 200. A picture wider than the workspace gets a negative x and is cut
    // equally on both sides.
    const float fitted = width / height * workspace.y;
    sprite->setSize(QN::Vector2<float>(fitted, workspace.y));
    sprite->setPosition((workspace.x - fitted) / 2.0f, 0.0f);
    logo.sprite = sprite;
    return true;
}

void LogoGameState::update(float dt) {
    if (mListLoaded == 0) return;
    processInput();
    const int count = static_cast<int>(mLogos.size());
    // When a logo ends, the next one receives the full dt in the same call, not the remainder.
    // With dt 0.5, a 2 second logo at 1.8 reaches 2.3 and ends, and its successor starts at 0.5. A
    // logo shorter than dt is therefore passed over without being drawn.
    while (mCurrent < count) {
        Logo& logo = mLogos[static_cast<size_t>(mCurrent)];
        logo.elapsed += dt;
        if (logo.elapsed <= logo.duration) break;
        ++mCurrent;
    }
    if (mCurrent >= count) finish();
}

// A click and a key released in the same frame do not skip two logos: after the first skip the
// next logo has an elapsed time of 0, which is not above its threshold. Returning after the first
// matching key follows the same rule of one skip at a time.
void LogoGameState::processInput() {
    if (QN::isLeftButtonReleased()) skipCurrent();
    QN::InputManager* input = QN::InputManager::getInstancePtr();
    const QN::KeyboardDevice* keyboard = input != nullptr ? input->getKeyboard() : nullptr;
    if (keyboard == nullptr) return;
    for (uint8_t key : kSkipKeys) {
        if (keyboard->isKeyReleased(key)) {
            skipCurrent();
            return;
        }
    }
}

void LogoGameState::skipCurrent() {
    if (mCurrent < 0 || mCurrent >= static_cast<int>(mLogos.size())) return;
    const Logo& logo = mLogos[static_cast<size_t>(mCurrent)];
    if (logo.skippable == 0) return;
    // Never in the logo's first third, nor past its first half second.
    if (logo.elapsed > std::min(logo.duration / 3.0f, kMaxSkipThreshold)) ++mCurrent;
}

void LogoGameState::render() {
    if (mListLoaded == 0 || mCurrent < 0 || mCurrent >= static_cast<int>(mLogos.size())) return;
    const Logo& logo = mLogos[static_cast<size_t>(mCurrent)];
    if (logo.sprite != nullptr) logo.sprite->render();
    if (QN::RenderSystem* render = QN::RenderSystem::getInstancePtr()) {
        render->mFade = fadeFactor(logo.elapsed, logo.duration);
    }
}

void LogoGameState::finish() {
    if (AppStateManager* states = AppStateManager::getInstancePtr()) states->setState("MainMenu");
}

void LogoGameState::onDeactivate() {
    QN::log("void LogoGameState::onDeactivate()");
    // render leaves the fade at the last logo's value, near 0 at its end, so without this reset
    // the next state would be drawn dark.
    if (QN::RenderSystem* render = QN::RenderSystem::getInstancePtr()) render->mFade = 1.0f;
    unload();
}

// Runs from both onDeactivate and the destructor; the flag makes the second call do nothing. The
// sprite manager is fetched by pointer because it may already be gone when the destructor runs.
void LogoGameState::unload() {
    if (mListLoaded == 0) return;
    QN::log("void LogoGameState::unload()");
    QN::SpriteManager<QN::Sprite>* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr();
    for (Logo& logo : mLogos) {
        if (sprites != nullptr) sprites->releaseSprite(logo.sprite);
        logo.sprite = nullptr;
    }
    mLogos.clear();
    mListLoaded = 0;
}

}  // namespace HOG

// UI fonts over the demo media: laying out and drawing a 2,000-character paragraph per
// frame, a screen of 40 lines of 50 characters (the side-by-side text workload), and
// looking glyphs up for mixed Latin, Cyrillic and CJK text.
#include <benchmark/benchmark.h>

#include <string>

#include "demo_media.h"
#include "peer_workloads.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"

namespace {

std::u16string paragraph(size_t length) {
    const std::u16string words = u"the ember vault opens at dusk when the lamps are lit ";
    std::u16string text;
    while (text.size() < length) text += words;
    text.resize(length);
    return text;
}

// Draws a frame of text with the demo's font2 once an iteration on the offscreen device.
template <typename Draw>
void drawFrames(benchmark::State& state, Draw draw) {
    benchdemo::DemoMedia media;
    if (!media.create()) {
        state.SkipWithError("no offscreen GL device");
        return;
    }
    QN::UIFont* font = QN::UIFontManager::getInstance()->getFont("font2_fnt");
    font->setColor(QN::Color(255, 255, 255, 255));
    media.app->render();  // uploads the font's image
    QN::RenderSystem& render = *QN::RenderSystem::getInstance();
    for (auto _ : state) {
        render.beginFrame();
        draw(*font);
        render.flush();
        render.endScene();
    }
    QN::UIFontManager::getInstance()->releaseFont(font);
}

void BM_LayOutAndDrawParagraph(benchmark::State& state) {
    const std::u16string text = paragraph(2000);
    drawFrames(state, [&text](QN::UIFont& font) {
        font.drawText(QN::Vector2<float>(20, 20), text, true, 1200, 700, 1, 0, 0, 0, false, QN::Rect(), true, 0);
    });
}
BENCHMARK(BM_LayOutAndDrawParagraph)->Unit(benchmark::kMicrosecond);

void BM_DrawTextScreen(benchmark::State& state) {
    const std::vector<std::u16string> lines = peerbench::textScreen();
    drawFrames(state, [&lines](QN::UIFont& font) { peerbench::drawTextScreen(font, lines); });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * peerbench::kTextLines *
                            static_cast<int64_t>(peerbench::kTextLineLength));
}
BENCHMARK(BM_DrawTextScreen)->Unit(benchmark::kMicrosecond);

void BM_GlyphLookupMixedScripts(benchmark::State& state) {
    benchdemo::DemoMedia media;
    if (!media.create()) {
        state.SkipWithError("no offscreen GL device");
        return;
    }
    QN::UIFont* font = QN::UIFontManager::getInstance()->getFont("font2_fnt");
    std::u16string text;
    while (text.size() < 2000) text += u"Ember \u0412\u0430\u0443\u043B\u044C\u0442 \u706B\u306E\u5EAB\u3002 ";
    for (auto _ : state) {
        benchmark::DoNotOptimize(font->getTextWidth(text, 1.0f));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    QN::UIFontManager::getInstance()->releaseFont(font);
}
BENCHMARK(BM_GlyphLookupMixedScripts);

}  // namespace

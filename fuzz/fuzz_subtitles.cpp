// Feeds arbitrary bytes to the subtitle track reader as a movie file whose element
// "Movie" holds the font properties and the timed entries, over a fixed system font, font
// presets and translations; then finds the entry at times across the track and hands the
// track over by moves.
#include <cstddef>
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "fuzz_target.h"
#include "ui/text_manager.h"
#include "ui/ui_font_manager.h"
#include "video/subtitles.h"
#include "data_readers/xml_data_reader.h"
#include "xml_fuzz_input.h"
#include "xml_test_files.h"

namespace {

// Members are built in declaration order and before the constructor body runs, so the files exist
// ahead of both managers and the body can load the translations through them.
struct Environment {
    Environment() {
        // The two glyphs, 97 for "a" and 32 for the space, cover every character of the
        // translations below.
        const char* const font = "Image = \"pix\"\nCharList = { { 97, 0, 0, 2, 2 }, { 32, 2, 0, 1, 2 } }\n";
        files.addFile("system_font_fnt", font);
        files.addFile("pix_fnt", font);
        // One preset names no font, so an input can also select that case.
        files.addFile("font_presets_lua",
                      "subtitles = { font = \"pix_fnt\", halign = 1, valign = 1, wordWrap = 1 }\n"
                      "plain = { font = \"system_font_fnt\" }\nnofont = { halign = 2 }\n");
        files.addFile("strings_xml",
                      "<root><s><text>ONE</text><translate>a a</translate></s>"
                      "<s><text>TWO</text><translate>aa</translate></s></root>");
        texts.loadFile("strings_xml", "default");
    }
    xmltest::XmlEnvironment files;
    QN::UIFontManager fonts;
    QN::TextManager texts;
};

// Entries are half-open: one from 1 to 3 may be found at 1 and 2 but not at 3, where the result is
// -1 or another entry. The check therefore uses the entry found, not entry i. An empty track
// passes untested.
void playThrough(QN::Subtitles& track) {
    for (size_t i = 0; i < track.getEntryCount(); ++i) {
        const QN::Subtitles::Entry& entry = track.getEntry(i);
        for (float t : {entry.beg, entry.end, (entry.beg + entry.end) * 0.5f}) {
            track.setTime(t);
            const int current = track.findCurrentEntry();
            fuzztarget::check(current >= -1 && current < static_cast<int>(track.getEntryCount()));
            if (current >= 0) {
                const QN::Subtitles::Entry& shown = track.getEntry(static_cast<size_t>(current));
                fuzztarget::check(shown.beg <= t && t < shown.end);
            }
        }
    }
}

}  // namespace

QN_FUZZ_TARGET(subtitles, data, size) {
    static Environment* environment = new Environment;
    std::string copy;
    pugi::xml_document parsed;
    if (!fuzzxml::readerTakes(data, size, copy, parsed)) return 0;
    environment->files.addFile("fuzz_movie_xml", std::string(reinterpret_cast<const char*>(data), size));

    QN::XmlDataReader reader;
    if (!reader.load("fuzz_movie_xml", "default") || !reader.openTable("Movie")) return 0;
    QN::Subtitles track;
    // Once "Movie" opens, loading must succeed whatever the element holds.
    fuzztarget::check(track.load(reader) == 0);
    playThrough(track);
    QN::Subtitles moved(std::move(track));
    // A moved-from track must give up both its entries and its font.
    fuzztarget::check(track.getEntryCount() == 0 && track.getFont() == nullptr);
    playThrough(moved);
    // Assigning into the emptied track checks that it can be reused, and clearing the new source
    // that a second release does no harm.
    track = std::move(moved);
    moved.clear();
    track.clear();
    fuzztarget::check(track.getEntryCount() == 0);
    return 0;
}

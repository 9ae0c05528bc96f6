// Feeds arbitrary bytes to the text manager as a translation file, then looks up every
// key it holds: each translation is the UTF-16 form of its UTF-8 text.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include <pugixml.hpp>

#include "fuzz_target.h"
#include "foundation/text_convert.h"
#include "ui/text_manager.h"
#include "xml_fuzz_input.h"

namespace {

std::string gInput;

}  // namespace

QN_FUZZ_TARGET(translations, data, size) {
    static auto* environment = new fuzzxml::SingleFileEnvironment("strings_xml", "/__fuzz_strings__.xml", &gInput);
    (void)environment;
    if (size > 1024 * 1024) return 0;
    // The manager parses a copy as it is: unparsable files and translations that are not
    // UTF-8 end the program by design.
    pugi::xml_document parsed;
    const pugi::xml_parse_result result = parsed.load_buffer(data, size);
    if (!result && result.status != pugi::status_no_document_element) return 0;
    for (pugi::xml_node entry = parsed.child("root").first_child(); entry; entry = entry.next_sibling()) {
        if (entry.type() != pugi::node_element) continue;
        const std::string translation = entry.child("translate").text().get();
        if (!QN::isValidUtf8(translation.data(), translation.data() + translation.size())) return 0;
    }

    // The first entry of a key wins.
    std::map<std::string, std::string> expected;
    for (pugi::xml_node entry = parsed.child("root").first_child(); entry; entry = entry.next_sibling()) {
        if (entry.type() != pugi::node_element) continue;
        expected.emplace(entry.child("text").text().get(), entry.child("translate").text().get());
    }

    gInput.assign(reinterpret_cast<const char*>(data), size);
    QN::TextManager texts;
    fuzztarget::check(texts.loadFile("strings_xml", "default") == 0);
    fuzztarget::check(texts.getTextCount() == expected.size());
    for (const auto& entry : expected) {
        const std::string& translation = entry.second;
        fuzztarget::check(texts.getText(entry.first) ==
                          QN::utf8ToUtf16(translation.data(), translation.data() + translation.size()));
    }
    // The whole language: the file, then the numbered ones up to the first missing.
    texts.load("default");
    fuzztarget::check(texts.getTextCount() == expected.size());
    return 0;
}

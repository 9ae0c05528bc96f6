/*
 * Drives the translation of one shader text into GLSL. The text is cut into lines, the version
 * line picks the vertex or pixel rules, then each line is parsed, checked and stored before the
 * GLSL is written from the stored instructions. The steps share the assembler's members, and the
 * first failure ends the run with its message in the result.
 */
#include "platform/shader_assembler.h"

#include "platform/shader_assembler_parts.h"

namespace QN::platform {

namespace assembler {

bool Assembler::fail(int line, const std::string& message) {
    mResult.ok = false;
    mResult.glsl.clear();
    mResult.error = "line " + std::to_string(line) + ": " + message;
    return false;
}

AssembledShader Assembler::run(const char* text, size_t length) {
    if (text == nullptr) {
        mResult.error = "line 0: no shader text";
        return mResult;
    }
    std::vector<SourceLine> lines;
    if (!splitLines(text, length, lines)) return mResult;

    size_t first = 0;
    while (first < lines.size() && trim(lines[first].text).empty()) ++first;
    if (first == lines.size()) {
        fail(lines.empty() ? 1 : lines.back().number, "no version line (empty shader text)");
        return mResult;
    }
    std::string rest;
    if (!parseVersion(lines[first], rest)) return mResult;
    // checkPixel has to know early whether a phase marker comes later in the text, since colour
    // registers are refused before it. So the markers are looked up before the first instruction
    // is parsed.
    for (size_t i = first + 1; i < lines.size(); ++i) {
        std::string lowered = toLower(trim(lines[i].text));
        if (lowered == "phase" || lowered == "+phase") mHasPhaseMarker = true;
    }
    if (!rest.empty() && !parseInstruction(lines[first].number, rest)) return mResult;
    for (size_t i = first + 1; i < lines.size(); ++i) {
        if (trim(lines[i].text).empty()) continue;
        if (!parseInstruction(lines[i].number, lines[i].text)) return mResult;
    }
    if (mVertex && !mWritesPos) {
        fail(mVersionLine, "the vertex shader never writes oPos");
        return mResult;
    }
    mResult.instructionCount = mCount;
    if (mVertex)
        generateVertex();
    else
        generatePixel();
    mResult.ok = true;
    mResult.error.clear();
    return mResult;
}

}  // namespace assembler

AssembledShader assembleShader(const char* text) {
    return assembleShader(text, text == nullptr ? 0 : std::strlen(text));
}

AssembledShader assembleShader(const char* text, std::size_t length) {
    // run() resets none of its members, so each text gets a new Assembler.
    assembler::Assembler assembler;
    return assembler.run(text, length);
}

}  // namespace QN::platform

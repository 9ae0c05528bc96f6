/*
 * Holds the pixel storage shared by the image readers and the file helpers they load through. The
 * helpers report a missing or damaged file as fatal under the caller's source name and line, so
 * readers need no error path for these cases.
 */
#include "images/image.h"

#include <cstring>
#include <memory>

#include "foundation/fatal_error.h"
#include "content_io/file_system.h"
#include "foundation/log_system.h"

namespace QN {

// Runs the base clear only; the derived part is already gone by now.
Image::~Image() { clear(); }

void Image::clear() {
    // Deleting null does nothing, so clear may run on an empty image or twice in a row.
    delete[] mData;
    mData = nullptr;
    mWidth = mHeight = mDataSize = 0;
    mPixelFormat = PF_UNKNOWN;
}

namespace image_detail {

File* openOrDie(const char* name, const char* package, const char* source, int line) {
    File* file = FileSystem::getInstance()->open(name, package);
    if (file == nullptr) {
        reportAssert("QN", formatString("ERROR: file '%s' not found in package '%s'", name, package), source,
                     line);
    }
    // Ownership passes to the caller, which here wraps the file in a unique_ptr.
    return file;
}

int32_t readFully(File* file, void* buffer, int32_t count) { return QN::readFully(*file, buffer, count); }

bool fileStartsWith(const char* name, const char* package, const uint8_t* magic, int32_t count,
                    const char* source, int line) {
    std::unique_ptr<File> file(openOrDie(name, package, source, line));
    uint8_t head[16] = {};
    // A magic longer than the 16-byte buffer counts as no match instead of overrunning it.
    if (count > static_cast<int32_t>(sizeof(head))) return false;
    const bool match = readFully(file.get(), head, count) == count && std::memcmp(head, magic, count) == 0;
    file->close();
    return match;
}

void readWholeOrDie(const char* name, const char* package, WholeFile& out, const char* source, int line) {
    std::unique_ptr<File> file(openOrDie(name, package, source, line));
    // Every status other than Read is treated as damage.
    if (FileSystem::readWhole(*file, name, out) != WholeFileStatus::Read) {
        reportAssert("QN", formatString("ERROR: file '%s' in package '%s' is damaged", name, package), source,
                     line);
    }
}

}  // namespace image_detail

}  // namespace QN

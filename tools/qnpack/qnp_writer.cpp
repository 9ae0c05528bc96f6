/*
 * Gathers files as pairs of name and bytes and packs them into one of two archive forms.
 * collectTree and readManifest load the file contents into memory and return the entries sorted by
 * name. buildQnp lays entries out as a hash table followed by the data, which writeQnp saves in
 * one piece, while writeZip streams them through minizip. Nothing is kept between calls: the entry
 * list carries all that passes from collecting to writing, and failure comes back as false.
 */
#include "qnp_writer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include <minizip/zip.h>
#include <zlib.h>

#include "content_io/qnp_hash_table.h"

namespace qnpack {

namespace fs = std::filesystem;

bool buildQnp(const std::vector<Entry>& entries, std::string& outImage, std::string& outError) {
    if (entries.empty()) {
        outError = "a package archive needs at least one file";
        return false;
    }
    if (entries.size() > 0x00FFFFFFu) {
        outError = "too many files for one package archive";
        return false;
    }
    std::set<std::string> seen;
    for (const Entry& entry : entries) {
        // The length must stay below the field size so that at least one zero byte ends the name
        // in its record. A zero byte inside the name would cut it short for qnpHomeSlot, which
        // gets a C string.
        if (entry.name.empty() || entry.name.size() >= QN::kQNPNameSize ||
            entry.name.find('\0') != std::string::npos) {
            outError = "name must be 1 to 127 bytes: " + entry.name;
            return false;
        }
        if (!seen.insert(entry.name).second) {
            outError = "name given twice: " + entry.name;
            return false;
        }
    }
    const uint32_t count = static_cast<uint32_t>(entries.size());
    // Maps each table slot to the index of its entry, with -1 for a free slot. There are exactly
    // as many slots as entries, so the table ends up full and the probe below still finds a free
    // slot for the last entry.
    std::vector<int64_t> slotOwner(count, -1);
    for (size_t i = 0; i < entries.size(); ++i) {
        uint32_t slot = QN::qnpHomeSlot(entries[i].name.c_str(), count);
        while (slotOwner[slot] >= 0) slot = (slot + 1 == count) ? 0 : slot + 1;
        slotOwner[slot] = static_cast<int64_t>(i);
    }

    // Summed in 64 bits so that an oversized total is seen rather than wrapped. Offsets and sizes
    // are stored as 32-bit values, and the limit below keeps the casts further down lossless.
    const uint64_t tableEnd = QN::kQNPHeaderSize + static_cast<uint64_t>(count) * QN::kQNPEntrySize;
    uint64_t total = tableEnd;
    for (const Entry& entry : entries) total += entry.data.size();
    if (total > 0xFFFFFFFFull) {
        outError = "the archive would exceed 4 GiB";
        return false;
    }
    // The zero fill also supplies the padding after each name, since only the name's own bytes are
    // copied into its record.
    outImage.assign(static_cast<size_t>(tableEnd), '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(&outImage[0]);
    QN::writeU32LE(bytes, 0x20504E51u);  // "QNP ", not interpreted by the reader
    QN::writeU32LE(bytes + 4, 1u);
    QN::writeU32LE(bytes + 8, count);
    // Data follows the table in slot order.
    for (uint32_t slot = 0; slot < count; ++slot) {
        const Entry& entry = entries[static_cast<size_t>(slotOwner[slot])];
        // The record address is worked out afresh for each slot, because appending data at the end
        // of the loop can move the string's buffer.
        unsigned char* record = reinterpret_cast<unsigned char*>(&outImage[0]) + QN::kQNPHeaderSize +
                                static_cast<size_t>(slot) * QN::kQNPEntrySize;
        std::memcpy(record, entry.name.data(), entry.name.size());
        // The current size is the offset, counted from the start of the archive, at which this
        // entry's data is about to land. It must be stored before the append; an empty file gets
        // the same offset as the entry after it.
        QN::writeU32LE(record + QN::kQNPNameSize, static_cast<uint32_t>(outImage.size()));
        QN::writeU32LE(record + QN::kQNPNameSize + 4, static_cast<uint32_t>(entry.data.size()));
        outImage += entry.data;
    }
    return true;
}

// Builds the whole archive in memory first, so refused entries leave an existing file at path
// untouched. A failed open, write or close leaves the stream in a failed state, so one test after
// close covers all three.
bool writeQnp(const std::string& path, const std::vector<Entry>& entries, std::string& outError) {
    std::string image;
    if (!buildQnp(entries, image, outError)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    out.close();
    if (!out) {
        outError = "cannot write " + path;
        return false;
    }
    return true;
}

bool writeZip(const std::string& path, const std::vector<Entry>& entries, std::string& outError, bool store) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        outError = "cannot create " + path;
        return false;
    }
    bool ok = true;
    for (const Entry& entry : entries) {
        zip_fileinfo info;
        // Zeroing also sets the month, which counts from 0, to January.
        std::memset(&info, 0, sizeof(info));
        info.tmz_date.tm_year = 2000;
        info.tmz_date.tm_mday = 1;
        info.external_fa = 0644u << 16;  // a regular file, rw-r--r--
        const int method = store ? 0 : Z_DEFLATED;
        const int level = store ? 0 : Z_BEST_COMPRESSION;
        const int zip64 = entry.data.size() >= 0xFFFFFFFFull ? 1 : 0;
        if (zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level,
                                  zip64) != ZIP_OK) {
            outError = "cannot add " + entry.name;
            ok = false;
            break;
        }
        size_t done = 0;
        // minizip takes the length as an unsigned int, so data goes in pieces of at most 1 MiB:
        // 2.5 MiB becomes 1, 1 and 0.5. An empty file skips the loop but still gets its entry.
        while (ok && done < entry.data.size()) {
            unsigned chunk = static_cast<unsigned>(std::min<size_t>(entry.data.size() - done, 1u << 20));
            if (zipWriteInFileInZip(zip, entry.data.data() + done, chunk) != ZIP_OK) {
                outError = "cannot write " + entry.name;
                ok = false;
            }
            done += chunk;
        }
        // The entry is closed even after a failed write; testing ok keeps the first error message
        // from being replaced.
        if (zipCloseFileInZip(zip) != ZIP_OK && ok) {
            outError = "cannot finish " + entry.name;
            ok = false;
        }
        if (!ok) break;
    }
    // Reached after a failure too, because zipClose is what releases the handle.
    if (zipClose(zip, nullptr) != ZIP_OK && ok) {
        outError = "cannot finish " + path;
        ok = false;
    }
    return ok;
}

bool readWholeFile(const std::string& path, std::string& outData) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    // Only the input stream is tested: inserting an empty file sets the fail bit on content, yet
    // an empty file is a valid result.
    if (in.bad()) return false;
    outData = content.str();
    return true;
}

bool collectTree(const std::string& root, std::vector<Entry>& outEntries, std::string& outError) {
    outEntries.clear();
    std::error_code error;
    fs::recursive_directory_iterator it(root, error), end;
    if (error) {
        outError = "cannot read folder " + root;
        return false;
    }
    for (; it != end; it.increment(error)) {
        if (error) {
            outError = "cannot read folder " + root;
            return false;
        }
        const std::string leaf = it->path().filename().string();
        if (!leaf.empty() && leaf[0] == '.') {
            // Skipping the entry alone would still let the iterator descend into the hidden
            // folder, so its recursion is cancelled before the next increment.
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        Entry entry;
        // generic_string gives forward slashes on every platform. With root "assets", the file
        // "assets/ui/a.png" is named "/ui/a.png".
        entry.name = "/" + fs::relative(it->path(), root).generic_string();
        if (!readWholeFile(it->path().string(), entry.data)) {
            outError = "cannot read " + it->path().string();
            return false;
        }
        outEntries.push_back(std::move(entry));
    }
    // Directory order is unspecified; sorting makes the archive repeatable, including where
    // buildQnp places colliding names.
    std::sort(outEntries.begin(), outEntries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return true;
}

bool readManifest(const std::string& manifestPath, std::vector<Entry>& outEntries, std::string& outError) {
    outEntries.clear();
    std::ifstream in(manifestPath);
    if (!in) {
        outError = "cannot read " + manifestPath;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            outError = "manifest line without a tab: " + line;
            return false;
        }
        Entry entry;
        entry.name = line.substr(0, tab);
        // Splitting at the first tab means the source path may itself contain tabs. It is opened
        // as written, so a relative path counts from the working directory, not from the
        // manifest's folder.
        std::string source = line.substr(tab + 1);
        if (!readWholeFile(source, entry.data)) {
            outError = "cannot read " + source;
            return false;
        }
        outEntries.push_back(std::move(entry));
    }
    std::sort(outEntries.begin(), outEntries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return true;
}

}  // namespace qnpack

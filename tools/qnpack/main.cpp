// qnpack: packs files into the package archive (data.qnp) or the zip archive (data.zip).
//
//   qnpack qnp|zip OUTPUT --dir FOLDER       every file below FOLDER
//   qnpack qnp|zip OUTPUT --manifest FILE    the files a manifest lists
//
// Names in both archives are the paths relative to the tree root. The package archive
// keeps the leading "/" (it is looked up with the path exactly as the file lists give
// it); the zip archive drops it (its reader drops it before the lookup).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qnp_writer.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: qnpack qnp|zip OUTPUT --dir FOLDER | --manifest FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return usage();
    const std::string kind = argv[1];
    const std::string output = argv[2];
    const std::string option = argv[3];
    const std::string source = argv[4];
    if (kind != "qnp" && kind != "zip") return usage();

    std::vector<qnpack::Entry> entries;
    std::string error;
    bool ok;
    if (option == "--dir") {
        ok = qnpack::collectTree(source, entries, error);
    } else if (option == "--manifest") {
        ok = qnpack::readManifest(source, entries, error);
    } else {
        return usage();
    }
    if (ok) {
        for (qnpack::Entry& entry : entries) {
            if (entry.name.empty() || entry.name[0] != '/') entry.name.insert(entry.name.begin(), '/');
            if (kind == "zip") entry.name.erase(0, 1);
        }
        ok = kind == "qnp" ? qnpack::writeQnp(output, entries, error) : qnpack::writeZip(output, entries, error);
    }
    if (!ok) {
        std::fprintf(stderr, "qnpack: %s\n", error.c_str());
        std::remove(output.c_str());
        return 1;
    }
    std::printf("qnpack: %zu files -> %s\n", entries.size(), output.c_str());
    return 0;
}

// Folder entries that are not plain readable files, for the refusal tests:
// opening any of them must neither block nor load.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/tga_fixtures.h"

namespace vitrelle::test {

struct HostileEntry {
    const char* label;
    bool (*make)(const std::string& path);
};

// A file without read permission, which root reads all the same.
inline bool MakeUnreadable(const std::string& path) {
    if (geteuid() == 0) return false;
    WriteFile(path, MakeTga({}, {1, 2, 3}));
    return chmod(path.c_str(), 0) == 0;
}

inline const std::vector<HostileEntry>& HostileEntries() {
    static const std::vector<HostileEntry> entries = {
        {"FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
        {"directory", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }},
        {"symlink loop", [](const std::string& p) { return symlink(p.c_str(), p.c_str()) == 0; }},
        {"link to a device", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }},
        {"unreadable", &MakeUnreadable},
    };
    return entries;
}

// A link to a file that is not there (kept apart: to the file reader it is
// a missing file, to a folder of pictures an entry that is not one).
inline HostileEntry DanglingLinkEntry() {
    return {"dangling link", [](const std::string& p) { return symlink((p + ".gone").c_str(), p.c_str()) == 0; }};
}

// Makes the entry; false only for the unreadable file under root, which is
// then left out with a note (the FIFO, directory, loop and device cover the
// refusal without it).
inline bool MakeHostile(const HostileEntry& entry, const std::string& path) {
    if (entry.make(path)) return true;
    if (std::string(entry.label) == "unreadable" && geteuid() == 0) {
        std::fprintf(stderr, "note: running as root, which reads any file: the unreadable-file case is left out\n");
        return false;
    }
    ADD_FAILURE() << "cannot make the " << entry.label << " " << path;
    return false;
}

}  // namespace vitrelle::test

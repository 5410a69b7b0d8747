/*
 * Creates a uniquely named scratch folder for a test, and deletes it even when the test has taken
 * permissions away inside it. Remove first restores access from the top down and then deletes the
 * tree; the destructor goes through the same path. An empty path_ marks a folder already dealt
 * with. Writing a file throws on failure, while reading one or listing a folder returns an empty
 * result.
 */
#include "tests/support/temp_dir.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vitrelle::test {
namespace {

// Folders a test made read-only, unreadable or sticky are opened up again,
// top down, so that their contents can go. Links are not followed.
void OpenUpFolders(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    // The mode must change before the listing below, which needs read permission, and before the
    // descent, which needs search permission.
    if ((info.st_mode & 07777) != 0700) chmod(path.c_str(), 0700);
    for (const std::string& name : FolderEntries(path)) OpenUpFolders(path + "/" + name);
}

// Failures are thrown, not returned: a test that cannot write its fixture
// has failed, and the test framework reports the exception with the path.
void Write(const std::string& path, const char* bytes, size_t size) {
    // An error here is not examined, because the open that follows then fails and is reported
    // below.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes, std::streamsize(size));
    // Closing flushes the buffer, so a full disk shows up in the stream's state before it is
    // tested.
    out.close();
    if (!out) throw std::runtime_error("cannot write the test file " + path);
}

}  // namespace

std::string TempRoot() {
    const char* root = std::getenv("TMPDIR");
    return root != nullptr && *root != '\0' ? root : "/tmp";
}

TempDir::TempDir(const std::string& label) {
    std::string pattern = TempRoot() + "/vitrelle-" + label + "-XXXXXX";
    // mkdtemp replaces the X's in place, so `pattern` holds the real name afterwards.
    if (mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("cannot make a scratch folder " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() { Remove(); }

std::string TempDir::Folder(const std::string& name) const {
    const std::string folder = path_ + "/" + name;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder;
}

bool TempDir::Remove() {
    // Makes a second call harmless, such as the destructor's after a test removed the folder
    // itself.
    if (path_.empty()) return true;
    OpenUpFolders(path_);
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    // Checks the path itself without following a link, so a dangling link still counts as left
    // over.
    const bool gone = !std::filesystem::exists(std::filesystem::symlink_status(path_, error));
    // Cleared even when something remained, so the destructor does not try again.
    path_.clear();
    return gone;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that did not open yields no characters, so a missing file and an empty one look the
    // same to the caller.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) { Write(path, bytes.data(), bytes.size()); }

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    Write(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    // readdir gives no particular order; sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vitrelle::test

// Scratch folders and whole-file reads and writes for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vitrelle::test {

// The folder for temporary files: $TMPDIR, or /tmp when that is unset or empty.
std::string TempRoot();

// A scratch folder "vitrelle-LABEL-XXXXXX" in TempRoot(), removed with its
// contents at the end, whatever modes a test left on them. Throws when it
// cannot be made: a test without its folder has failed.
class TempDir {
public:
    explicit TempDir(const std::string& label = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Makes path()/name, with the folders on the way, and returns its path.
    std::string Folder(const std::string& name) const;
    // Removes it now; true when nothing of it is left. path() is empty after.
    bool Remove();

private:
    std::string path_;
};

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
std::vector<uint8_t> ReadBytes(const std::string& path);
// Replaces the file, making the folders on the way; a failed write fails the test.
void WriteFile(const std::string& path, const std::string& bytes);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The names in the folder, sorted, without "." and "..".
std::vector<std::string> FolderEntries(const std::string& folder);

}  // namespace vitrelle::test

// Scratch folders and whole-file reads and writes for tests.
#pragma once

#include <string>

namespace vitrelle::test {

// A scratch folder, removed with its contents at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
// Makes the folders on the way.
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace vitrelle::test

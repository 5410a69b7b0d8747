// The main of every test program. The caches that the GL and font libraries
// keep (Mesa's shader cache, fontconfig's) go to a scratch folder of this
// process, removed at its end, for the tests and for every program they
// start: a test run writes nothing into the user's home. A scratch HOME
// alone would not do: Mesa finds the home in the password database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

constexpr const char* kCacheVariables[] = {"MESA_SHADER_CACHE_DIR", "XDG_CACHE_HOME"};

// True when a test program that started this one (a death test runs its
// statement in a copy of the program) has set the variables to a scratch
// folder of its own: that folder serves, and its owner removes it.
bool CachesSetByAParent() {
    const std::string prefix = vitrelle::test::TempRoot() + "/vitrelle-caches-";
    for (const char* name : kCacheVariables) {
        const char* value = std::getenv(name);
        if (value == nullptr || std::string(value).rfind(prefix, 0) != 0) return false;
    }
    return std::string(std::getenv(kCacheVariables[0])) == std::getenv(kCacheVariables[1]);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<vitrelle::test::TempDir> caches;
    if (!CachesSetByAParent()) {
        caches = std::make_unique<vitrelle::test::TempDir>("caches");
        for (const char* name : kCacheVariables) setenv(name, caches->path().c_str(), 1);
    }
    return RUN_ALL_TESTS();
}

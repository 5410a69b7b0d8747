// The caches of the libraries under the tests go to the run's scratch
// folder (tests/support/test_main.cpp), never into the user's home: Mesa
// keeps its shader cache where the variables say.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/support/gl_harness.h"
#include "tests/support/temp_dir.h"

namespace vitrelle::test {
namespace {

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(ScratchCaches, MesaKeepsItsShaderCacheInTheScratchFolder) {
    const char* mesa = std::getenv("MESA_SHADER_CACHE_DIR");
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    ASSERT_NE(mesa, nullptr);
    ASSERT_NE(xdg, nullptr);
    EXPECT_STREQ(mesa, xdg);
    EXPECT_EQ(std::string(mesa).rfind(TempRoot() + "/vitrelle-caches-", 0), 0u) << mesa;
    {
        VITRELLE_GL_CONTEXT(gl, 32, 32);
        // A lit triangle: the fixed-function pipeline compiles its shaders.
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glBegin(GL_TRIANGLES);
        glNormal3f(0.0f, 0.0f, 1.0f);
        glVertex2f(-1.0f, -1.0f);
        glVertex2f(1.0f, -1.0f);
        glVertex2f(0.0f, 1.0f);
        glEnd();
        glFinish();
    }
    EXPECT_TRUE(IsFolder(std::string(mesa) + "/mesa_shader_cache")) << mesa;
}

}  // namespace
}  // namespace vitrelle::test

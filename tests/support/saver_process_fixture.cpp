/*
 * Starts the saver against a test's own X server and settings folder, and checks which files have
 * appeared. SetUp stops a test whose server or folder is missing before its body runs; Start then
 * launches the program, and the folder check names the strays it finds.
 */
#include "tests/support/saver_process_fixture.h"

namespace vitrelle::test {

void SaverProcessTest::SetUp() {
    ASSERT_TRUE(server_.ok()) << "could not start Xvfb";
    // With an empty path, RegistryPath() would name /vitrelle/registry.reg at the file system's
    // root.
    ASSERT_FALSE(config_.path().empty());
}

::testing::AssertionResult SaverProcessTest::LeftOnlyTheSettingsFile() const {
    const std::vector<std::string> home = FolderEntries(home_.path());
    const std::vector<std::string> config = FolderEntries(config_.path());
    const std::vector<std::string> own = FolderEntries(config_.path() + "/vitrelle");
    const bool settingsAlone = config.empty() || (config == std::vector<std::string>{"vitrelle"} &&
                                                  own == std::vector<std::string>{"registry.reg"});
    if (home.empty() && settingsAlone) return ::testing::AssertionSuccess();
    ::testing::AssertionResult result = ::testing::AssertionFailure() << "written besides the settings file:";
    for (const std::string& name : home) result << " ~/" << name;
    // When the settings folder passed, the home entries above are the whole failure.
    if (settingsAlone) return result;
    for (const std::string& name : config)
        if (name != "vitrelle") result << " $XDG_CONFIG_HOME/" << name;
    for (const std::string& name : own)
        if (name != "registry.reg") result << " $XDG_CONFIG_HOME/vitrelle/" << name;
    return result;
}

std::unique_ptr<Child> SaverProcessTest::Start(const std::vector<std::string>& args, const ChildOptions& options) {
    return std::make_unique<Child>(VITRELLE_SAVER_PATH, args, server_.name(), config_.path(), options);
}

}  // namespace vitrelle::test

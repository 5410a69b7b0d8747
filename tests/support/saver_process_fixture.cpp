/*
 * Stops a test at once when its X server or settings folder is missing, and launches the program
 * pointed at both.
 */
#include "tests/support/saver_process_fixture.h"

namespace vitrelle::test {

void SaverProcessTest::SetUp() {
    ASSERT_TRUE(server_.ok()) << "could not start Xvfb";
    ASSERT_FALSE(config_.path().empty());
}

std::unique_ptr<Child> SaverProcessTest::Start(const std::vector<std::string>& args, const ChildOptions& options) {
    return std::make_unique<Child>(VITRELLE_SAVER_PATH, args, server_.name(), config_.path(), options);
}

}  // namespace vitrelle::test

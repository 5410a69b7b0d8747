// End-to-end tests of the real program: each test gets an X server of its
// own (Xvfb on a free display), a settings folder and a home of its own,
// starts vitrelle there, finds its windows, drives the keyboard and pointer
// through XTest and reads the screen.
#pragma once

// GoogleTest before Xlib, which defines None as a macro.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/screen_probe.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clock.h"
#include "tests/support/xvfb_server.h"

namespace vitrelle::test {

class SaverProcessTest : public ::testing::Test {
protected:
    static constexpr int kScreenWidth = 640;
    static constexpr int kScreenHeight = 480;

    void SetUp() override;
    // vitrelle with `args`, on this test's server and settings folder.
    std::unique_ptr<Child> Start(const std::vector<std::string>& args, const ChildOptions& options = ChildOptions());
    Display* display() const { return server_.display(); }
    std::string RegistryPath() const { return config_.path() + "/vitrelle/registry.reg"; }
    // The programs wrote nothing but the settings file: the home is empty, and
    // the settings folder holds that file alone, or nothing.
    ::testing::AssertionResult LeftOnlyTheSettingsFile() const;

    XServer server_{kScreenWidth, kScreenHeight};
    TempDir config_{"e2e"};
    // A scratch home for the programs started: no file of the user's is read,
    // and what they would write there is seen.
    const TempDir home_{"home"};
    const ScopedVariable homeVariable_{"HOME", home_.path()};
};

}  // namespace vitrelle::test

#pragma once
// The whole program built inside a test's own process: every test gets a fresh data
// folder (PELLAMY_HOME) and the application is prepared as main() prepares it.

#include "app/program.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pellamy::test {

// A program whose host takes a free loopback port and plays at full speed, without the
// process's own marker and signal handlers.
inline app::ProgramOptions quickProgram() {
    app::ProgramOptions options;
    options.hostPort = "0";
    options.hostTimings = host::TServerTimings{1, 5};
    options.tileIntervalMs = 2;
    options.processHooks = false;
    return options;
}

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("PELLAMY_HOME", home.path().toUtf8());
        app::Program::prepareApplication();
    }

    QTemporaryDir home;
};

} // namespace pellamy::test

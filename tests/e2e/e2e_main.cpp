// The end-to-end tests' main: first a network of their own, then what every Qt test has.

#include "private_network.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
    // Before QApplication, which may start threads: a process with threads cannot move
    // into a new user namespace.
    const std::string failure = pellamy::e2e::enterPrivateNetwork();
    if (!failure.empty()) {
        for (int port : {7772, 9001})
            if (!pellamy::e2e::portFree(port))
                std::fprintf(stderr,
                             "e2e: port %d is held by another program and this system gives "
                             "the tests no network of their own (%s); tests that host a "
                             "table or open the lobby link will fail\n",
                             port, failure.c_str());
    }
    // The programs under test never reach the machine's own Avahi daemon (and through it
    // the real network); the discovery tests give theirs daemons of their own.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/pellamy-tests/system_bus_socket");
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

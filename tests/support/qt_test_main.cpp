#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // A table a test hosts is never announced through the machine's own Avahi daemon (on
    // the real network): the tests have no system bus. Tests of the announcements run
    // their own daemons in namespaces (tests/e2e).
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/pellamy-tests/system_bus_socket");
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

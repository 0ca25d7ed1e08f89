#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // A table a test hosts is never announced through the machine's own Avahi daemon (on
    // the real network): the tests have no system bus. Tests of the announcements run
    // their own daemons in namespaces (tests/e2e).
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/pellamy-tests/system_bus_socket");
    // The sound module of this build, which a test program (outside the folder of the
    // programs) would not find by itself; a test that wants another names it.
    if (qEnvironmentVariableIsEmpty("PELLAMY_SOUND_MODULE"))
        qputenv("PELLAMY_SOUND_MODULE", PELLAMY_TEST_SOUND_MODULE);
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

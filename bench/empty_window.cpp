// The yardstick for the game's start: an empty Qt main window of the game's size, built
// with the same compiler and flags, shown the same way and left running until killed.
//
//     bench_empty_window

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Pellamy");
    QMainWindow window;
    window.setWindowTitle("Pellamy");
    window.resize(716, 555);
    window.move(3, 3);
    window.show();
    return application.exec();
}

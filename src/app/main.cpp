#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Pellamy");
    QMainWindow window;
    window.setWindowTitle("Pellamy");
    window.resize(720, 560);
    window.show();
    return app.exec();
}

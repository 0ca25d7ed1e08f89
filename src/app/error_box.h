#pragma once
// The box that shows an error which escaped an event handler. At most one is open at a
// time: errors that come while it is open are logged and counted in it, so a flood of
// failures (a broken or hostile host, say) costs one window, not one per error.

#include <QObject>
#include <QPointer>
#include <QString>

class QMessageBox;
class QWidget;

namespace pellamy::app {

class ErrorBox : public QObject {
    Q_OBJECT
public:
    explicit ErrorBox(QWidget* owner);
    ~ErrorBox() override;

    // Shows the error once the current handler has returned, or counts it in the open box.
    void report(const QString& text);

    // The open box, if any (tests read its texts).
    QMessageBox* box() const;
    // Errors that came while the box was open.
    int moreSinceOpen() const { return more_; }

private:
    void open();

    QPointer<QWidget> owner_;
    QPointer<QMessageBox> box_;
    QString first_;
    bool pending_ = false;
    int more_ = 0;
};

} // namespace pellamy::app

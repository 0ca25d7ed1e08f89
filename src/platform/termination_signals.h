#pragma once
// SIGTERM and SIGINT (a desktop logout, Ctrl+C in a terminal) become a Qt signal on the
// GUI thread, so the program can close the way "Exit" does and keep its settings.

#include <QObject>

class QSocketNotifier;

namespace pellamy::platform {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; only one object may exist at a time.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    void onReadable();

    QSocketNotifier* notifier_;
};

} // namespace pellamy::platform

#include "app/launcher.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QThread>
#include <QTimer>

namespace pellamy::app {

Launcher::Launcher(ProgramOptions options, int outerLoopLevel)
    : options_(std::move(options)), outerLoopLevel_(outerLoopLevel) {}

Launcher::~Launcher() {
    stopAwaiting();
}

void Launcher::create(std::vector<std::string> arguments) {
    ProgramOptions options = options_;
    options.arguments = std::move(arguments);
    program_ = std::make_unique<Program>(std::move(options));
    program_->setTableSwitch([this](std::vector<std::string> next) { relaunch(std::move(next)); });
    // Every invitation goes through here, so none is handled inside another's questions.
    connect(&program_->chat(), &client::Tchat::invitationActivated, this,
            &Launcher::openInvitation);
}

void Launcher::start(std::vector<std::string> arguments) {
    create(std::move(arguments));
    program_->start();
}

void Launcher::relaunch(std::vector<std::string> arguments) {
    pendingArguments_ = std::move(arguments);
    QTimer::singleShot(0, this, &Launcher::settle);
}

void Launcher::openInvitation(const QString& link) {
    pendingLink_ = link;
    QTimer::singleShot(0, this, &Launcher::settle);
}

bool Launcher::ready() const {
    if (busy_ || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    // A link's questions take nothing away from under anybody; a switch does.
    return !pendingArguments_ || QThread::currentThread()->loopLevel() <= outerLoopLevel_;
}

void Launcher::awaitReady() {
    if (aboutToBlock_)
        return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    // Looked at whenever the loop that runs would sleep, or has woken: a nested loop's
    // end is always followed by one or the other in the loop around it.
    auto look = [this] {
        if (!ready())
            return;
        stopAwaiting();
        QTimer::singleShot(0, this, &Launcher::settle);
    };
    aboutToBlock_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, look);
    awake_ = connect(dispatcher, &QAbstractEventDispatcher::awake, this, look);
}

void Launcher::stopAwaiting() {
    disconnect(aboutToBlock_);
    disconnect(awake_);
    aboutToBlock_ = {};
    awake_ = {};
}

void Launcher::settle() {
    if (!pendingArguments_ && !pendingLink_)
        return;
    if (!ready()) {
        // Leaving the table ends the download for it: its wait is a nested loop, and the
        // program it belongs to is going.
        if (pendingArguments_ && program_ && program_->downloading())
            program_->download().abortbuttonClick();
        awaitReady();
        return;
    }
    stopAwaiting();
    // Whatever comes while this runs (its own questions let events run) waits for its end,
    // and is looked at again then, even when this ends in an error.
    struct Busy {
        Launcher& launcher;
        explicit Busy(Launcher& l) : launcher(l) { launcher.busy_ = true; }
        ~Busy() {
            launcher.busy_ = false;
            if (launcher.pendingArguments_ || launcher.pendingLink_)
                QTimer::singleShot(0, &launcher, &Launcher::settle);
        }
    } busy(*this);
    if (pendingArguments_) {
        std::vector<std::string> arguments = std::move(*pendingArguments_);
        pendingArguments_.reset();
        // A link that came meanwhile is for the table that is being left.
        pendingLink_.reset();
        replace(std::move(arguments));
    } else {
        const QString link = *pendingLink_;
        pendingLink_.reset();
        // Its questions run loops of their own; what they ask for waits for their end.
        program_->openInvitation(link);
    }
}

void Launcher::replace(std::vector<std::string> arguments) {
    client::Tchat& old = program_->chat();
    const client::Bounds where = old.placement();
    const bool wasShown = old.isVisible();
    // The old window closes as "Exit" would (its placement is written) without ending the
    // application: the new one is not there yet.
    const bool quitOnClose = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    old.close();
    program_.reset(); // as finish(): the own host's connections closed, the tally written
    create(std::move(arguments));
    // The new window opens where the old one stood, before its settings are read.
    program_->chat().applyPlacement(where);
    if (wasShown)
        program_->start();
    QApplication::setQuitOnLastWindowClosed(quitOnClose);
    emit programReplaced();
}

} // namespace pellamy::app

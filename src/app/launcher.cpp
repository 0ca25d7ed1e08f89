#include "app/launcher.h"

#include <QApplication>
#include <QTimer>

namespace pellamy::app {

Launcher::Launcher(ProgramOptions options) : options_(std::move(options)) {}

Launcher::~Launcher() = default;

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

void Launcher::settle() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (awaitedModal_ != modal) {
            awaitedModal_ = modal;
            // Only its end counts: a dialog that has finished may still be inside exec().
            connect(modal, &QObject::destroyed, this, &Launcher::settle, Qt::QueuedConnection);
        }
        return;
    }
    if (pendingArguments_) {
        std::vector<std::string> arguments = std::move(*pendingArguments_);
        pendingArguments_.reset();
        // A link that came meanwhile is for the table that is being left.
        pendingLink_.reset();
        replace(std::move(arguments));
        return;
    }
    if (pendingLink_) {
        const QString link = *pendingLink_;
        pendingLink_.reset();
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

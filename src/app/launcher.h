#pragma once
// The program of the current table, and the move to another: leaving a table (from the
// "Host or Join a Table" window or an invitation link) ends its program as a close would
// (the own host closes its connections, the settings and the tally are written) and
// starts a new one with the new arguments, through the same launch as a command line.
// The main window reopens where it stood; the process, and with it the single-instance
// guard, stays.

#include "app/program.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellamy::app {

class Launcher : public QObject {
    Q_OBJECT
public:
    // `options` serve every program; each start gives its own arguments.
    explicit Launcher(ProgramOptions options);
    ~Launcher() override;

    // Creates the program for `arguments` and shows its main window.
    void start(std::vector<std::string> arguments);
    Program& program() { return *program_; }

    // Leaves the current table for the one of `arguments`, once the event loop is back
    // (never inside a handler of the program that is about to go).
    void relaunch(std::vector<std::string> arguments);

    // An invitation link arrived (from another start of the program, which has raised the
    // window, or from the chat): the program asks whether to leave its table for it.
    void openInvitation(const QString& link);

signals:
    // A new program replaced the old one (its main window is shown).
    void programReplaced();

private:
    void create(std::vector<std::string> arguments);
    // Carries out what is pending (a new table first, else a link) from the event loop
    // itself: while a modal window is open, its exec() is somewhere on the stack, inside
    // the program that would go, so the work waits until that window has gone.
    void settle();
    void replace(std::vector<std::string> arguments);

    ProgramOptions options_;
    std::unique_ptr<Program> program_;
    std::optional<std::vector<std::string>> pendingArguments_;
    std::optional<QString> pendingLink_; // only the latest one
    QPointer<QWidget> awaitedModal_;
};

} // namespace pellamy::app

#pragma once
// The program of the current table, and the move to another: leaving a table (from the
// "Host or Join a Table" window or an invitation link) ends its program as a close would
// (the own host closes its connections, the settings and the tally are written) and
// starts a new one with the new arguments, through the same launch as a command line.
// The main window reopens where it stood; the process, and with it the single-instance
// guard, stays.

#include "app/program.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellamy::app {

// A program is replaced only at a quiet moment: when no event loop runs inside the one
// that runs the programs (a menu's or a dialog's exec(), the lobby download's wait), no
// pop-up or modal window is open and no replacement is under way. Code of the old program
// is on the stack inside every nested loop (the menu's exec() returns into the chat
// display that opened it), so replacing it there would pull the program from under its
// own feet. Qt counts every nested loop itself (QThread::loopLevel()), whoever starts it,
// so no future dialog or wait needs to announce itself here. A link's questions need less:
// they destroy nothing, so they wait only for pop-ups and modal windows (and are asked
// during a download). Waiting costs no timer: the launcher looks again each time the event
// loop is about to sleep or wakes up, which it does anyway when a nested loop ends. A
// running lobby download is stopped when the player leaves the table, so its wait ends at
// once.
class Launcher : public QObject {
    Q_OBJECT
public:
    // `options` serve every program; each start gives its own arguments. `outerLoopLevel`
    // is the level of the event loop that runs the programs: 1 for QApplication::exec()
    // (the game), 0 where the caller pumps events itself (tests).
    explicit Launcher(ProgramOptions options, int outerLoopLevel = 0);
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
    // Whether what is pending (a new table, else a link) may be carried out now (above).
    bool ready() const;
    void create(std::vector<std::string> arguments);
    // Carries out what is pending (a new table first, else a link) once it may; until
    // then it waits.
    void settle();
    void awaitReady();
    void stopAwaiting();
    void replace(std::vector<std::string> arguments);

    ProgramOptions options_;
    const int outerLoopLevel_;
    std::unique_ptr<Program> program_;
    std::optional<std::vector<std::string>> pendingArguments_;
    std::optional<QString> pendingLink_; // only the latest one
    bool busy_ = false;                  // a replacement or a link is being carried out
    QMetaObject::Connection aboutToBlock_;
    QMetaObject::Connection awake_;
};

} // namespace pellamy::app

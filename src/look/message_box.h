#pragma once
// Message boxes and prompts in the side windows' look: the planks behind them, light words
// on the wood, brass buttons and ivory fields, as every side window has them.

#include <QMessageBox>

class QDialog;
class QInputDialog;

namespace pellamy::look {

// Gives a dialog that is not a SideWindow (a message box, an input prompt) the look.
void dress(QDialog* dialog);
// Whether a window wears the look, by being a SideWindow or by dress().
bool isDressed(const QWidget* window);

// A message box titled "Pellamy" whose text is shown as written, never read as markup,
// dressed in the look.
QMessageBox* messageBox(QMessageBox::Icon icon, const QString& text,
                        QMessageBox::StandardButtons buttons, QWidget* parent);
// Runs a Yes/No question; true for Yes. No is the answer Enter gives.
bool askYesNo(const QString& question, QWidget* parent);
// Shows a plain notice and waits until it is closed.
void tell(QMessageBox::Icon icon, const QString& text, QWidget* parent);

// When no browser could be started for a link: a box (not waited for) that says so and
// shows the address to copy, with a button that copies it.
QMessageBox* showAddressToCopy(const QString& address, QWidget* parent);

} // namespace pellamy::look

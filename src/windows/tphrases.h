#pragma once
// Tphrases: the phrase editor. Ten one-line fields phrase1 to phrase10 (the tenth, the
// sound button's, labelled "Phrase Button 0:") and "Done". It does not block the main
// window. "Done" hands the ten texts on and closes; any other close keeps nothing.

#include "chat/phrase_rules.h"
#include "look/side_window.h"

#include <QList>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pellamy::windows {

class Tphrases : public look::SideWindow {
    Q_OBJECT
public:
    // `mainWindow` is the window it opens centred on.
    explicit Tphrases(QWidget* mainWindow);

    // Fills the fields with the buttons' phrases and shows the editor over the main window.
    void open(const chat::Phrases& current);

    QLineEdit* field(int n) const { return fields_.at(static_cast<std::size_t>(n - 1)); }
    QPushButton* doneButton() const { return done_; }
    // The labels of the fields, in order.
    const QList<QLabel*>& captions() const { return captions_; }

signals:
    // "Done": the fields' texts, as they are kept, in button order.
    void done(const pellamy::chat::Phrases& phrases);

private:
    void doneClick();

    std::array<QLineEdit*, chat::kPhraseButtons> fields_{};
    QList<QLabel*> captions_;
    QPushButton* done_;
};

} // namespace pellamy::windows

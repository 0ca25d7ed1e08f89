/*
 * Builds a non-modal tool window of labelled one-line fields, one per phrase button, with a "Done"
 * button below them. open() loads the current phrases into the fields and shows the window centred
 * on its parent. doneClick() reads the fields back through chat::keptPhrase, emits done with the
 * result and hides the window. Button n uses index n - 1 in fields_ and in the phrase array alike.
 */
#include "windows/tphrases.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellamy::windows {

Tphrases::Tphrases(QWidget* mainWindow) : look::SideWindow(mainWindow, Qt::Tool) {
    setObjectName("Tphrases");
    setWindowTitle("Pellamy - Phrase Buttons");
    setModal(false);

    // The fields sit on a parchment card inside the window's wood, in dark bold text.
    QFrame* card = panel(this, "panel_phrases");
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    for (int n = 1; n <= chat::kPhraseButtons; ++n) {
        // The tenth button sits where a keyboard has its 0.
        QLabel* label = caption(QStringLiteral("Phrase Button %1:").arg(n % 10), card, 12);
        auto* edit = new QLineEdit(card);
        edit->setObjectName(QStringLiteral("phrase%1").arg(n));
        // Typing beyond chat::kPhraseLength characters is refused in the field itself.
        edit->setMaxLength(chat::kPhraseLength);
        edit->setMinimumWidth(300);
        label->setBuddy(edit);
        grid->addWidget(label, n - 1, 0, Qt::AlignRight);
        grid->addWidget(edit, n - 1, 1);
        captions_.append(label);
        fields_[std::size_t(n - 1)] = edit;
    }

    done_ = new QPushButton("Done", this);
    done_->setObjectName("button_done");
    done_->setDefault(true);
    done_->setMinimumWidth(90);
    connect(done_, &QPushButton::clicked, this, &Tphrases::doneClick);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    column->addWidget(card);
    column->addWidget(done_, 0, Qt::AlignHCenter);
    // Locks the window to the size its layout asks for, so the user cannot resize it.
    setFixedSize(sizeHint());
}

void Tphrases::open(const chat::Phrases& current) {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setText(QString::fromStdString(current[i]));
    setFixedSize(sizeHint());
    if (QWidget* main = parentWidget())
        move(main->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
    activateWindow();
    fields_[0]->setFocus();
}

void Tphrases::doneClick() {
    chat::Phrases kept;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        kept[i] = chat::keptPhrase(fields_[i]->text().toStdString());
    emit done(kept);
    hide();
}

} // namespace pellamy::windows

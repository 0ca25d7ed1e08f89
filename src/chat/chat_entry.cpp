/*
 * Implements the chat entry box. Any key press or menu paste first clears the prompt, Enter
 * becomes sendRequested, and keyboard and menu pastes go through pasteInserting. The ByteLimit
 * validator rejects edits that would exceed the host's text limit. pasteInserting computes the
 * remaining room itself, so a long paste is shortened rather than refused.
 */
#include "chat/chat_entry.h"

#include "chat/byte_limit.h"

#include "chat/chat_rules.h"
#include "net/limits.h"
#include "net/message.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace pellamy::chat {

namespace {

// Passes the text's UTF-8 bytes through net::cutUtf8 with the byte limit and converts what it
// keeps back to a QString.
QString cutToLimit(const QString& text, std::size_t limit) {
    const QByteArray bytes = text.toUtf8();
    const std::string_view kept = net::cutUtf8(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), limit);
    return QString::fromUtf8(kept.data(), static_cast<qsizetype>(kept.size()));
}

} // namespace

std::size_t ChatEntry::byteLimit() {
    return net::limits::kTextBytes;
}

ChatEntry::ChatEntry(QWidget* parent) : QLineEdit(parent) {
    setObjectName("mychat");
    setText(QString::fromUtf8(kEntryPrompt.data(), static_cast<qsizetype>(kEntryPrompt.size())));
    QFont f;
    f.setFamilies({"Arial", "Liberation Sans"});
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor(0xF8, 0xF9, 0xEC)); // colour value 0xECF9F8
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);
    setValidator(new ByteLimit(byteLimit(), this));

    paste_ = new QAction(tr("Paste"), this);
    paste_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    paste_->setShortcutContext(Qt::WidgetShortcut);
    connect(paste_, &QAction::triggered, this, &ChatEntry::pasteInserting);
}

void ChatEntry::pasteInserting() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    // The menu's "Paste" comes without a key press that would have taken the prompt away.
    if (text() == QLatin1String(kEntryPrompt.data(), static_cast<qsizetype>(kEntryPrompt.size())))
        clear();
    // The selection is left out of the bytes counted, because the paste replaces it.
    QString kept = text();
    if (hasSelectedText())
        kept.remove(selectionStart(), selectedText().size());
    const auto used = static_cast<std::size_t>(kept.toUtf8().size());
    // For a limit of 100 with 94 bytes kept, 6 bytes of the paste fit. If the kept text already
    // reaches the limit, the room is 0.
    const std::size_t room = used < byteLimit() ? byteLimit() - used : 0;
    const QString pasted = cutToLimit(data->text(), room);
    // An empty paste is still inserted over a selection, so the selection is deleted. Without a
    // selection, an empty paste changes nothing.
    if (!pasted.isEmpty() || hasSelectedText())
        insert(pasted);
}

void ChatEntry::keyPressEvent(QKeyEvent* event) {
    // The prompt is cleared before Enter is handled, so Enter on the untouched prompt leaves the
    // box empty before sendRequested is emitted.
    if (text() == QLatin1String(kEntryPrompt.data(), static_cast<qsizetype>(kEntryPrompt.size())))
        clear();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit sendRequested();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        pasteInserting();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ChatEntry::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(paste_);
    menu.exec(event->globalPos());
}

} // namespace pellamy::chat

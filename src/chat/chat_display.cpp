#include "chat/chat_display.h"

#include "chat/chat_rules.h"
#include "chat/link_finder.h"
#include "chat/shown_text.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>

namespace pellamy::chat {

namespace {

constexpr QRgb kBackground = qRgb(0xF8, 0xF9, 0xEC); // colour value 0xECF9F8

// The desktop element behind each system colour, by index.
QColor systemColour(int index) {
    const QPalette p = QApplication::palette();
    switch (index) {
    case 0:  // scroll bar
    case 15: // button face
    case 4:  // menu
    case 10: // active border
    case 11: // inactive border
    case 12: // application work space
        return p.color(QPalette::Button);
    case 1:  // desktop background
    case 2:  // active caption
    case 13: // highlight
        return p.color(QPalette::Highlight);
    case 3:  // inactive caption
    case 16: // button shadow
    case 17: // grey text
        return p.color(QPalette::Disabled, QPalette::Text);
    case 5: // window
        return p.color(QPalette::Base);
    case 9:  // caption text
    case 14: // highlight text
        return p.color(QPalette::HighlightedText);
    case 18: // button text
        return p.color(QPalette::ButtonText);
    case 20: // button highlight
    case 22: // 3D light
        return p.color(QPalette::Light);
    case 21: // 3D dark shadow
        return p.color(QPalette::Shadow);
    case 23: // tooltip text
        return p.color(QPalette::ToolTipText);
    case 24: // tooltip background
        return p.color(QPalette::ToolTipBase);
    default: // window frame, menu text, window text, inactive caption text
        return p.color(QPalette::WindowText);
    }
}

} // namespace

QColor toQColor(Colour value) {
    if (isSystemColour(value))
        return systemColour(systemIndex(value));
    if (value > 0xFFFFFF) // clNone and other values outside the RGB range draw as plain text
        return Qt::black;
    return QColor(redOf(value), greenOf(value), blueOf(value));
}

Colour fromQColor(const QColor& colour) {
    return fromRgb(colour.red(), colour.green(), colour.blue());
}

ChatDisplay::ChatDisplay(QWidget* parent) : QTextEdit(parent) {
    setObjectName("mainchat");
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // Selected by the mouse only: a display that took keys would show a blinking caret
    // (and wake its blink timer) as if it expected typing. Select all and copy are still
    // keys of their own.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    document()->setDocumentMargin(5);
    viewport()->setMouseTracking(true);

    QPalette p = palette();
    p.setColor(QPalette::Base, QColor(kBackground));
    p.setColor(QPalette::Text, Qt::black);
    // The selection stays visible when the display has no focus.
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);

    QFont f;
    f.setFamilies({"MS Sans Serif", "Liberation Sans", "DejaVu Sans"});
    f.setPointSize(textSize_);
    document()->setDefaultFont(f);

    copy_ = new QAction(tr("Copy"), this);
    copy_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    copy_->setShortcutContext(Qt::WidgetShortcut);
    connect(copy_, &QAction::triggered, this, &ChatDisplay::copyPlain);

    scrollOff_ = new QAction(tr("Scroll Chat Off"), this);
    scrollOff_->setObjectName("ScrollChatOff2");
    scrollOff_->setCheckable(true);
    scrollOff_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
}

bool ChatDisplay::scrollOff() const {
    return scrollOff_->isChecked();
}

void ChatDisplay::addLine(const std::string& text, Colour colour) {
    const bool keepView = scrollOff();
    setUpdatesEnabled(false);
    QScrollBar* bar = verticalScrollBar();
    const int firstVisible = bar->value();
    const QTextCursor before = textCursor();
    const int selectionStart = before.selectionStart();

    // Nothing in a line starts another, whoever wrote it.
    const std::string shown = shownText(text);
    LineParts parts = splitHead(shown);
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    const int lineStart = c.position();
    QTextCharFormat format;
    format.setForeground(toQColor(colour));
    format.setFontWeight(QFont::Bold);
    if (!parts.head.empty())
        c.insertText(
            QString::fromUtf8(parts.head.data(), static_cast<qsizetype>(parts.head.size())),
            format);
    format.setFontWeight(QFont::Normal);
    c.insertText(QString::fromUtf8(parts.rest.data(), static_cast<qsizetype>(parts.rest.size())),
                 format);
    // Whatever opens on a click looks like it: underlined, in the palette's link colour.
    const QString line = document()->findBlock(lineStart).text();
    QTextCharFormat linkFormat;
    linkFormat.setFontUnderline(true);
    linkFormat.setForeground(palette().color(QPalette::Link));
    for (const LinkSpan& link :
         findLinks(std::u16string_view(reinterpret_cast<const char16_t*>(line.utf16()),
                                       static_cast<std::size_t>(line.size())))) {
        QTextCursor span(document());
        span.setPosition(lineStart + static_cast<int>(link.start));
        span.setPosition(lineStart + static_cast<int>(link.start + link.length),
                         QTextCursor::KeepAnchor);
        span.mergeCharFormat(linkFormat);
    }
    c.insertBlock(QTextBlockFormat(), format);

    if (keepView) {
        bar->setValue(firstVisible);
        QTextCursor back(document());
        back.setPosition(selectionStart);
        setTextCursor(back);
        bar->setValue(firstVisible);
    } else {
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        setTextCursor(end);
        bar->setValue(bar->maximum());
    }
    setUpdatesEnabled(true);
    viewport()->update();
}

void ChatDisplay::setTextSize(int points) {
    if (points <= 0)
        return;
    textSize_ = points;
    QFont f = document()->defaultFont();
    f.setPointSize(points);
    document()->setDefaultFont(f);
}

void ChatDisplay::copyPlain() {
    QString selected = textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, "\n").replace(QChar::LineSeparator, "\n");
    QApplication::clipboard()->setText(selected);
}

QMimeData* ChatDisplay::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    QString selected = textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, "\n").replace(QChar::LineSeparator, "\n");
    data->setText(selected);
    return data;
}

std::optional<ChatDisplay::Link> ChatDisplay::linkAt(const QPoint& viewportPos) const {
    QPointF docPos(viewportPos.x() + horizontalScrollBar()->value(),
                   viewportPos.y() + verticalScrollBar()->value());
    int pos = document()->documentLayout()->hitTest(docPos, Qt::ExactHit);
    if (pos < 0)
        return std::nullopt;
    // The character under the pointer is the one whose left half or right half holds it;
    // hitTest answers with the nearer cursor position, so check both neighbours' rects.
    QTextCursor probe(document());
    probe.setPosition(pos);
    QRect caret = cursorRect(probe);
    if (viewportPos.x() < caret.left() && pos > 0)
        --pos;
    // Tokens end at line breaks, so the line under the pointer is all that is searched.
    const QTextBlock block = document()->findBlock(pos);
    const QString line = block.text();
    std::u16string_view view(reinterpret_cast<const char16_t*>(line.utf16()),
                             static_cast<std::size_t>(line.size()));
    std::optional<LinkSpan> span = findLink(view, static_cast<std::size_t>(pos - block.position()));
    if (!span)
        return std::nullopt;
    Link link;
    link.start = block.position() + static_cast<int>(span->start);
    link.length = static_cast<int>(span->length);
    link.text = line.mid(static_cast<int>(span->start), link.length);
    return link;
}

void ChatDisplay::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copyPlain();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void ChatDisplay::mouseMoveEvent(QMouseEvent* event) {
    viewport()->setCursor(linkAt(event->position().toPoint()) ? Qt::PointingHandCursor
                                                              : Qt::IBeamCursor);
    QTextEdit::mouseMoveEvent(event);
}

void ChatDisplay::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (auto link = linkAt(event->position().toPoint())) {
            QTextCursor c(document());
            c.setPosition(link->start);
            c.setPosition(link->start + link->length, QTextCursor::KeepAnchor);
            setTextCursor(c);
            emit linkActivated(link->text);
            return;
        }
    }
    QTextEdit::mousePressEvent(event);
}

void ChatDisplay::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(copy_);
    menu.addSeparator();
    menu.addAction(scrollOff_);
    menu.exec(event->globalPos());
}

} // namespace pellamy::chat

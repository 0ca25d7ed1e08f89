#include "look/side_window.h"

#include "platform/jpeg_image.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace pellamy::look {

namespace {

// Decoded each time a window needs its background, not kept: the picture is 1.4 MB
// decoded, a window's cut of it a third of that, and it is needed only when a window is
// shown or changes its size.
QImage storedPlanks() {
    return platform::loadJpeg(":/images/side_wood.jpg");
}

// A panel of parchment with a thin walnut rim and a soft shadow on the wood below it.
class ParchmentPanel : public QFrame {
public:
    explicit ParchmentPanel(QWidget* parent) : QFrame(parent) {
        setFrameShape(QFrame::NoFrame);
        QPalette ink = palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            ink.setColor(group, QPalette::WindowText, kDarkText);
            ink.setColor(group, QPalette::Text, kDarkText);
        }
        ink.setColor(QPalette::Window, kParchment);
        setPalette(ink);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -1.5, -1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawRoundedRect(card.translated(1, 1), 6, 6);
        QLinearGradient paper(card.topLeft(), card.bottomLeft());
        paper.setColorAt(0, kParchment.lighter(103));
        paper.setColorAt(1, kParchment.darker(104));
        p.setBrush(paper);
        p.setPen(QPen(kRim, 1));
        p.drawRoundedRect(card, 6, 6);
    }
};

} // namespace

QImage sideWindowBackground(QSize size) {
    if (size.isEmpty())
        return {};
    QImage out(size, QImage::Format_RGB32);
    QPainter p(&out);
    const QImage planks = storedPlanks();
    if (planks.isNull()) {
        QLinearGradient wood(0, 0, 0, size.height());
        wood.setColorAt(0, QColor(0x5e, 0x3a, 0x20));
        wood.setColorAt(1, QColor(0x3a, 0x22, 0x10));
        p.fillRect(out.rect(), wood);
        return out;
    }
    // Cut from the middle at the picture's own scale, so that every window shows planks of
    // one width; only a window larger than the picture has it scaled up to cover it.
    const QSize cover = planks.size().expandedTo(size) == planks.size()
                            ? planks.size()
                            : planks.size().scaled(size, Qt::KeepAspectRatioByExpanding);
    const QImage scaled = cover == planks.size() ? planks
                                                 : planks.scaled(cover, Qt::IgnoreAspectRatio,
                                                                 Qt::SmoothTransformation);
    p.drawImage(
        QPoint(0, 0), scaled,
        QRect(QPoint((cover.width() - size.width()) / 2, (cover.height() - size.height()) / 2),
              size));
    return out;
}

QFont sideWindowFont() {
    QFont font("Arial");
    font.setPixelSize(12);
    return font;
}

QPalette sideWindowPalette() {
    QPalette colours = QApplication::palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::WindowText, kLightText);
        colours.setColor(group, QPalette::Text, kDarkText);
        colours.setColor(group, QPalette::ButtonText, kDarkText);
        colours.setColor(group, QPalette::Highlight, QColor(0x7a, 0x4a, 0x22));
        colours.setColor(group, QPalette::HighlightedText, kLightText);
    }
    colours.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xc8, 0xb8, 0x98));
    colours.setColor(QPalette::Disabled, QPalette::Text, QColor(0x7a, 0x68, 0x50));
    // A disabled button keeps readable (if faded) words on its brass.
    colours.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x7a, 0x68, 0x50));
    colours.setColor(QPalette::Window, QColor(0x4a, 0x2c, 0x16));
    colours.setColor(QPalette::Base, kField);
    colours.setColor(QPalette::AlternateBase, kParchment);
    colours.setColor(QPalette::Button, QColor(0xde, 0xb0, 0x58));
    colours.setColor(QPalette::Link, QColor(0x1a, 0x3c, 0x8c));
    colours.setColor(QPalette::PlaceholderText, QColor(0x8a, 0x74, 0x58));
    return colours;
}

SideWindow::SideWindow(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    setFont(sideWindowFont());
    // The palette, not a style sheet: a sheet would cut the window's colours and font off
    // from the widgets inside it, and every style draws buttons and fields from it.
    setPalette(sideWindowPalette());
}

QFrame* SideWindow::panel(QWidget* parent, const QString& objectName) {
    auto* frame = new ParchmentPanel(parent);
    frame->setObjectName(objectName);
    return frame;
}

QLabel* SideWindow::caption(const QString& text, QWidget* parent, int pixels) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont bold = label->font();
    bold.setPixelSize(pixels);
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QLabel* SideWindow::problemLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName("label_problem");
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette warn = label->palette();
    warn.setColor(QPalette::WindowText, kProblemText);
    label->setPalette(warn);
    label->hide();
    return label;
}

bool SideWindow::event(QEvent* event) {
    // Styles draw a field's arrows in the window's text colour, which is light here and
    // would vanish on the brass: fields are dark-on-light wherever they stand.
    if (event->type() == QEvent::Polish) {
        for (QWidget* field : findChildren<QWidget*>()) {
            if (!qobject_cast<QAbstractSpinBox*>(field) && !qobject_cast<QComboBox*>(field))
                continue;
            QPalette ink = field->palette();
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                ink.setColor(group, QPalette::WindowText, kDarkText);
            field->setPalette(ink);
        }
    }
    return QDialog::event(event);
}

void SideWindow::resizeEvent(QResizeEvent* event) {
    background_ = {};
    QDialog::resizeEvent(event);
}

void SideWindow::hideEvent(QHideEvent* event) {
    // A hidden window keeps no background; it is cut again when the window is shown.
    background_ = {};
    QDialog::hideEvent(event);
}

void SideWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The window's own cut of the planks, made when it is first painted at its size.
    if (background_.size() != size())
        background_ = sideWindowBackground(size());
    painter.drawImage(event->rect(), background_, event->rect());
}

} // namespace pellamy::look

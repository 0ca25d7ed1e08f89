#pragma once
// The one look of every side window (game options, spy list, help, about, tally, phrase
// editor, lobby download): a SideWindow is a dialog whose whole area shows the walnut
// planks of the side-window picture; panels of parchment sit inside it with a margin.
// The colours come by construction from where a widget sits:
//   on the wood       light text (captions, check boxes);
//   on a parchment    dark text;
//   buttons           brass with dark text; fields ivory with dark text, everywhere.
// A window derives from SideWindow instead of QDialog and puts its text either straight
// on the window or on a panel() and nothing more is needed.

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QImage>
#include <QPalette>

class QLabel;

namespace pellamy::look {

// Text straight on the wood.
inline const QColor kLightText{0xfa, 0xf1, 0xd6};
// Text on parchment, on buttons and in fields.
inline const QColor kDarkText{0x2e, 0x1c, 0x10};
inline const QColor kParchment{0xf6, 0xea, 0xcc};
inline const QColor kField{0xfd, 0xf8, 0xea};
inline const QColor kRim{0x5a, 0x34, 0x18};
// A problem told on parchment ("No table was found at that address").
inline const QColor kProblemText{0x9a, 0x1c, 0x10};

// The planks behind a side window of `size`: the middle of the stored picture, scaled up
// only for a window larger than it (a drawn stand-in when the picture is missing).
QImage sideWindowBackground(QSize size);
// The font and colours of a side window (light text on the wood, dark on fields and
// buttons); dress() gives them to dialogs that are not SideWindows.
QFont sideWindowFont();
QPalette sideWindowPalette();

class SideWindow : public QDialog {
    Q_OBJECT
public:
    explicit SideWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // A parchment panel for dark text; lay its contents out in it as in any widget.
    static QFrame* panel(QWidget* parent, const QString& objectName);
    // A bold caption of `pixels` height; its colour follows where it is put.
    static QLabel* caption(const QString& text, QWidget* parent, int pixels);
    // A hidden line for a problem, in plain wrapped text of the problem colour; shown
    // when there is one to tell.
    static QLabel* problemLabel(QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QImage background_;
};

} // namespace pellamy::look

/*
 * Builds the About window: a banner, a card holding the version row, the credits and a link, and a
 * Done button. ClickLabel turns a left-button release over a label into a callback; the banner's
 * callback hides the window and the link's opens the current TURL through the replaceable opener.
 * setUrl is the one place the link's text and tooltip are set, so it must run after link_ exists.
 * For a file address the link shows the page's HTML title, read by pageTitle, and falls back to
 * the file name.
 */
#include "windows/about_form.h"

#include "look/message_box.h"
#include "platform/shell.h"
#include "platform/version.h"
#include "windows/makers_page.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace pellamy::windows {

namespace {

// A label that reports a left click released over it.
class ClickLabel : public QLabel {
public:
    // Plain text keeps a label's text from being read as markup; the pointing hand marks it as
    // clickable.
    ClickLabel(QWidget* parent, std::function<void()> clicked)
        : QLabel(parent), clicked_(std::move(clicked)) {
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The click counts only if the release lands inside the label, so pressing on it and
        // dragging off before letting go does nothing. The base handler runs afterwards in either
        // case.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            clicked_();
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> clicked_;
};

// What a page on disk calls itself: its HTML title, else its file name.
QString pageTitle(const QString& path) {
    QFile page(path);
    if (page.open(QIODevice::ReadOnly)) {
        // Only the first 8192 bytes are searched, so a title further down is not found and the
        // file name is used instead.
        const QString head = QString::fromUtf8(page.read(8192));
        const QRegularExpressionMatch title =
            QRegularExpression("<title>([^<]*)</title>", QRegularExpression::CaseInsensitiveOption)
                .match(head);
        // A title such as "<TITLE>  Pellamy   Manual </TITLE>" matches regardless of case and
        // becomes "Pellamy Manual"; a title that is empty or only spaces falls through to the file
        // name.
        const QString text = title.hasMatch() ? title.captured(1).simplified() : QString();
        if (!text.isEmpty())
            return text;
    }
    return QFileInfo(path).fileName();
}

} // namespace

Tabout::Tabout(QWidget* parent)
    : look::SideWindow(parent, Qt::Tool),
      opener_([](const QString& url) { return platform::Shell::open(url); }) {
    setObjectName("Tabout");
    setWindowTitle("Pellamy - About");
    auto* banner = new ClickLabel(this, [this] { Image1Click(); });
    banner->setObjectName("Image1");
    banner->setPixmap(QPixmap(":/images/about_banner.png"));
    banner->setAlignment(Qt::AlignCenter);

    QFrame* card = panel(this, "panel_about");
    link_ = new ClickLabel(card, [this] { URLClick(); });
    link_->setObjectName("TURL");
    QFont linkFont = link_->font();
    linkFont.setUnderline(true);
    link_->setFont(linkFont);
    QPalette linkColour = link_->palette();
    // Underline and a blue text colour make the plain label look like a link.
    linkColour.setColor(QPalette::WindowText, QColor(0x1a, 0x3c, 0x8c));
    link_->setPalette(linkColour);
    link_->setAlignment(Qt::AlignCenter);

    auto* credits = new QLabel("A shut-the-box dice game for up to six players\n"
                               "by the Pellamy developers.\n"
                               "Free software under the GNU General Public License,\n"
                               "version 3 or later.",
                               card);
    credits->setObjectName("label_credits");
    credits->setAlignment(Qt::AlignCenter);
    credits->setTextFormat(Qt::PlainText);

    auto* versionCaption = new QLabel("Version", card);
    auto* version = new QLabel(platform::kProtocolVersion, card);
    version->setObjectName("version");
    auto* build = new QLabel(platform::kReleaseBuild, card);
    build->setObjectName("label_build");
    auto* versionRow = new QHBoxLayout;
    versionRow->setSpacing(0);
    versionRow->addStretch();
    versionRow->addWidget(versionCaption);
    versionRow->addSpacing(4);
    versionRow->addWidget(version);
    versionRow->addWidget(build);
    versionRow->addStretch();
    for (QLabel* label : {versionCaption, version, build}) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setTextFormat(Qt::PlainText);
    }

    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(12, 10, 12, 10);
    inside->setSpacing(6);
    inside->addLayout(versionRow);
    inside->addWidget(credits);
    inside->addWidget(link_);

    auto* done = new QPushButton("Done", this);
    done->setObjectName("button_done");
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::hide);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 12);
    column->setSpacing(10);
    column->addWidget(banner);
    column->addWidget(card);
    column->addWidget(done, 0, Qt::AlignHCenter);

    // This must come after link_ is built, because setUrl writes the label's tooltip and text.
    setUrl(makersPage());
    setFixedWidth(372);
}

void Tabout::setUrl(TURL url) {
    url_ = std::move(url);
    // The tooltip always holds the full joined address, even when the text shown is a title or is
    // shortened.
    const QString full = QString::fromStdString(url_.url());
    link_->setToolTip(full);
    const QString shown =
        url_.type == UrlType::File ? pageTitle(QString::fromStdString(url_.address)) : full;
    // A long address is shortened in its middle so that both its ends stay readable.
    link_->setText(link_->fontMetrics().elidedText(shown, Qt::ElideMiddle, 320));
}

void Tabout::URLClick() {
    // The desktop opens the page beside the game; where it cannot, the player is given
    // the address to open himself.
    const QString address = QString::fromStdString(url_.url());
    // When the opener returns false, the same joined address goes into a box from which it can be
    // copied.
    if (!opener_(address))
        look::showAddressToCopy(address, this);
}

void Tabout::Image1Click() {
    hide();
}

} // namespace pellamy::windows

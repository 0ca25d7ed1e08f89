/*
 * Builds the help window: one read-only text browser per entry of helpPages(), stacked in one
 * place, beside a column of page buttons. The buttons are checkable and exclusive, so the pressed
 * one marks the page in front. Each page and its button are paired by tag through the object names
 * "memoN" and "SelButtonN", which SelButton1Click looks up and currentPage parses. The licence
 * page shows its notice followed by the LICENSE text compiled in as a resource. Done only hides
 * the window, so it reopens on the page shown last.
 */
#include "windows/help_form.h"

#include "platform/version.h"
#include "windows/help_pages.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

// The licence text is compiled into this library; a resource of a static library is
// registered by name, outside any namespace.
static void initHelpResources() {
    // The resource must be registered before licencePage opens ":/pellamy/LICENSE", so the
    // constructor calls this first.
    Q_INIT_RESOURCE(help_about);
}

namespace pellamy::windows {

namespace {

// The licence page: the notice, then the licence's own text as it stands in LICENSE.
QString licencePage(std::string_view notice) {
    QString html = QString::fromUtf8(notice.data(), static_cast<qsizetype>(notice.size()));
    QFile text(":/pellamy/LICENSE");
    // If the resource cannot be opened, the page shows the notice alone.
    if (text.open(QIODevice::ReadOnly))
        html += "<pre style=\"white-space: pre-wrap\">" +
                QString::fromUtf8(text.readAll()).toHtmlEscaped() + "</pre>";
    return html;
}

} // namespace

Thelp::Thelp(QWidget* parent) : look::SideWindow(parent) {
    initHelpResources();
    setObjectName("Thelp");
    setWindowTitle("Pellamy - Help File");
    QFrame* pagePanel = panel(this, "panel_pages");
    caption_ = new QLabel(pagePanel);
    caption_->setObjectName("label_caption");
    caption_->setTextFormat(Qt::PlainText);
    QFont title("Arial");
    title.setPixelSize(18);
    title.setBold(true);
    caption_->setFont(title);

    pages_ = new QStackedWidget(pagePanel);
    QFrame* buttonPanel = panel(this, "panel_buttons");
    auto* buttons = new QVBoxLayout(buttonPanel);
    buttons->setContentsMargins(10, 10, 10, 10);
    buttons->setSpacing(6);
    for (const HelpPage& page : helpPages()) {
        auto* memo = new QTextBrowser(pages_);
        memo->setObjectName(QString("memo%1").arg(page.tag));
        memo->setReadOnly(true);
        // With link-following off, a click on a link does not load anything into the page in place
        // of the help text.
        memo->setOpenLinks(false);
        const QString html =
            page.tag == kLicensePage
                ? licencePage(page.html)
                : QString::fromUtf8(page.html.data(), static_cast<qsizetype>(page.html.size()));
        memo->setHtml(html);
        pages_->addWidget(memo);

        auto* button = new QPushButton(
            QString::fromUtf8(page.button.data(), static_cast<qsizetype>(page.button.size())),
            buttonPanel);
        button->setObjectName(QString("SelButton%1").arg(page.tag));
        button->setProperty("tag", page.tag);
        button->setMinimumWidth(118);
        // The button of the page in front stays pressed, so the player sees where he is.
        button->setCheckable(true);
        // Exclusivity covers the buttons sharing buttonPanel. "About" and "Done" are not
        // checkable, so only the page buttons take part.
        button->setAutoExclusive(true);
        button->setAutoDefault(false);
        const int tag = page.tag;
        // The tag is copied into the lambda, so each button keeps its own page after the loop
        // variable is gone.
        connect(button, &QPushButton::clicked, this, [this, tag] { SelButton1Click(tag); });
        buttons->addWidget(button);
    }
    buttons->addSpacing(14);

    auto* about = new QPushButton("About", buttonPanel);
    about->setObjectName("button_about");
    connect(about, &QPushButton::clicked, this, &Thelp::aboutRequested);
    buttons->addWidget(about);
    buttons->addStretch();

    auto* credits =
        new QLabel(QString("Pellamy %1\nfree software\nunder the GNU GPL").arg(platform::kRelease),
                   buttonPanel);
    credits->setObjectName("label_credits");
    credits->setAlignment(Qt::AlignCenter);
    credits->setTextFormat(Qt::PlainText);
    buttons->addWidget(credits);

    auto* done = new QPushButton("Done", buttonPanel);
    done->setObjectName("button_done");
    // Hiding rather than destroying keeps the stack and the pressed button, which is how the
    // window reopens on the last page.
    connect(done, &QPushButton::clicked, this, &QDialog::hide);
    buttons->addWidget(done);

    auto* right = new QVBoxLayout(pagePanel);
    right->setContentsMargins(10, 8, 10, 10);
    right->addWidget(caption_);
    right->addWidget(pages_, 1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 14);
    row->setSpacing(12);
    row->addWidget(buttonPanel);
    row->addWidget(pagePanel, 1);

    // Brings the first page to the front and presses its button before the window is first shown.
    SelButton1Click(kFirstHelpPage);
    resize(620, 460);
}

void Thelp::SelButton1Click(int tag) {
    auto* memo = pages_->findChild<QTextBrowser*>(QString("memo%1").arg(tag));
    auto* button = findChild<QPushButton*>(QString("SelButton%1").arg(tag));
    // A tag with no page or no button changes nothing.
    if (!memo || !button)
        return;
    pages_->setCurrentWidget(memo);
    caption_->setText(button->text());
    button->setChecked(true);
}

int Thelp::currentPage() const {
    const QString name = pages_->currentWidget()->objectName();
    // mid(4) drops "memo", so "memo3" gives 3; a name without a number after "memo" gives 0.
    return name.mid(4).toInt();
}

} // namespace pellamy::windows

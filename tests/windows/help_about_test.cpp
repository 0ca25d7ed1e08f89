// The help window's pages and the about window's link, as a user works them.

#include "windows/about_form.h"
#include "windows/help_form.h"
#include "windows/makers_page.h"

#include "client/client_core.h"
#include "look/message_box.h"
#include "platform/version.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace pellamy::windows {
namespace {

// Takes the first stacked widget in the window and returns its current page. qobject_cast gives
// null if that page is not a text browser.
QTextBrowser* frontPage(Thelp& help) {
    return qobject_cast<QTextBrowser*>(help.findChild<QStackedWidget*>()->currentWidget());
}

TEST(HelpWindow, OpensOnGamePlayAndEachButtonBringsItsPageAndTitle) {
    Thelp help;
    EXPECT_EQ(help.windowTitle(), "Pellamy - Help File");
    EXPECT_EQ(help.findChild<QLabel*>("label_caption")->text(), "Game Play");
    EXPECT_EQ(frontPage(help)->objectName(), "memo3");

    struct Page {
        const char* button;
        int tag;
        const char* memo;
        const char* contains;
    };
    // Tags run from 2 to 6; each button is named SelButton plus its tag and also carries the tag
    // as a property. contains is a phrase found only on that page.
    const Page pages[] = {
        {"Connecting", 2, "memo2", "7772"},
        {"Game Play", 3, "memo3", "1 + 4 + 9 = 14"},
        {"Scoring", 4, "memo4", "one point for every box"},
        {"Documentation", 5, "memo5", "History"},
        {"License", 6, "memo6", "GNU General Public License"},
    };
    for (const Page& page : pages) {
        auto* button = help.findChild<QPushButton*>(QString("SelButton%1").arg(page.tag));
        ASSERT_NE(button, nullptr) << page.button;
        EXPECT_EQ(button->text(), page.button);
        EXPECT_EQ(button->property("tag").toInt(), page.tag);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(help.findChild<QLabel*>("label_caption")->text(), page.button);
        EXPECT_EQ(frontPage(help)->objectName(), page.memo);
        EXPECT_TRUE(frontPage(help)->isReadOnly());
        // The page's button, and only it, shows which page is in front.
        for (auto* other : help.findChildren<QPushButton*>()) {
            if (other->objectName().startsWith("SelButton")) {
                EXPECT_EQ(other->isChecked(), other == button)
                    << page.button << ": " << other->text().toStdString();
            }
        }
        EXPECT_TRUE(frontPage(help)->toPlainText().contains(page.contains)) << page.button;
    }
}

// No page is cut at the right: its text wraps in the window, and what cannot wrap (the
// command lines, the licence) can be scrolled to.
TEST(HelpWindow, NoPageIsCutAtTheRight) {
    Thelp help;
    help.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    // SelButton1Click is called with each tag directly, as the page buttons do, and events are
    // processed so the layout is up to date before it is measured.
    for (int tag = 2; tag <= 6; ++tag) {
        help.SelButton1Click(tag);
        QCoreApplication::processEvents();
        QTextBrowser* page = frontPage(help);
        // The document width is rounded up and compared with the viewport. Only a wider page needs
        // a scroll bar, whose maximum must cover the overflow with one pixel of slack; for
        // example, 820 wide in 700 of room needs a maximum of at least 119.
        const int wide = static_cast<int>(std::ceil(page->document()->size().width()));
        const int room = page->viewport()->width();
        if (wide > room) {
            EXPECT_TRUE(page->horizontalScrollBar()->isVisible()) << "page " << tag;
            EXPECT_GE(page->horizontalScrollBar()->maximum(), wide - room - 1) << "page " << tag;
        }
    }
}

TEST(HelpWindow, ThePagesSayWhatTheGameDoes) {
    Thelp help;
    auto text = [&](const char* memo) {
        return help.findChild<QTextBrowser*>(memo)->toPlainText();
    };
    // The worked roll lists every set of distinct tiles that makes 9.
    for (const char* set :
         {"1 and 8", "2 and 7", "3 and 6", "4 and 5", "1, 2 and 6", "1, 3 and 5", "2, 3 and 4"})
        EXPECT_TRUE(text("memo3").contains(set)) << set;
    // The newest version comes first in the history.
    const QString history = text("memo5");
    // indexOf gives -1 when the text is missing, which would pass the ordering check alone, so the
    // newest version is also required to be present.
    EXPECT_LT(history.indexOf("1.0.2.3"), history.indexOf("1.0.2.2"));
    EXPECT_GE(history.indexOf("1.0.2.3"), 0);
    // The licence page carries the licence's own text, not just a pointer to it.
    EXPECT_TRUE(text("memo6").contains("TERMS AND CONDITIONS"));
    EXPECT_TRUE(text("memo6").contains("version 3 of the License, or"));
    for (const char* command : {"pellamy Ann 192.168.1.20 true", "join", "pellamy-host"})
        EXPECT_TRUE(text("memo2").contains(command)) << command;
}

TEST(HelpWindow, ReopensOnTheLastPageAndAboutAsksForTheAboutWindow) {
    Thelp help;
    int abouts = 0;
    QObject::connect(&help, &Thelp::aboutRequested, [&] { ++abouts; });
    help.show();
    QTest::mouseClick(help.findChild<QPushButton*>("SelButton6"), Qt::LeftButton);
    QTest::mouseClick(help.findChild<QPushButton*>("button_done"), Qt::LeftButton);
    EXPECT_TRUE(help.isHidden());
    help.show();
    // The page chosen before hiding is kept, and showing again brings back the License page and
    // its caption.
    EXPECT_EQ(help.currentPage(), 6);
    EXPECT_EQ(help.findChild<QLabel*>("label_caption")->text(), "License");
    QTest::mouseClick(help.findChild<QPushButton*>("button_about"), Qt::LeftButton);
    EXPECT_EQ(abouts, 1);
    // A screenshot of the Game Play page is saved only when PELLAMY_SHOTS names a folder.
    if (const QString dir = qEnvironmentVariable("PELLAMY_SHOTS"); !dir.isEmpty()) {
        help.SelButton1Click(3);
        help.grab().save(QDir(dir).filePath("help-window.png"));
    }
}

class AboutTest : public ::testing::Test {
protected:
    AboutTest() {
        // The opener is replaced by a recorder returning succeed, so a test can make opening fail
        // without a real browser.
        about.setOpener([this](const QString& url) {
            opened.push_back(url.toStdString());
            return succeed;
        });
    }
    QLabel* link() { return about.findChild<QLabel*>("TURL"); }
    void clickOn(QWidget* widget) {
        // Clicks at the widget's centre, so that the click lands on the link text.
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    Tabout about;
    std::vector<std::string> opened;
    bool succeed = true;
};

TEST_F(AboutTest, ReadsVersionOnePointZeroPointTwoPointThree) {
    EXPECT_EQ(about.windowTitle(), "Pellamy - About");
    EXPECT_EQ(about.findChild<QLabel*>("version")->text(), client::kVersion);
    // The full version is split over two labels; only their concatenation reads 1.0.2.3.
    EXPECT_EQ(about.findChild<QLabel*>("version")->text() +
                  about.findChild<QLabel*>("label_build")->text(),
              "1.0.2.3");
}

// The release is written once, for the build; the readme and the manual are written by
// hand, and name it where they tell of the package and the version.
TEST(HandWrittenDocuments, NameTheReleaseTheBuildWrites) {
    const struct {
        const char* file;
        QString mention;
    } cases[] = {
        {"README.md", QString("pellamy_%1_amd64.deb").arg(platform::kRelease)},
        {"README.md", QString("shows the version, %1.").arg(platform::kRelease)},
        {"docs/manual.html", QString("Version %1.").arg(platform::kRelease)},
    };
    for (const auto& c : cases) {
        // PELLAMY_SOURCE_DIR is given by the build and points at the source tree, so the documents
        // are read where they are written, not from an installed copy.
        QFile file(QDir(PELLAMY_SOURCE_DIR).filePath(c.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
        EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(c.mention))
            << c.file << " does not say " << c.mention.toStdString();
    }
}

TEST_F(AboutTest, TheLinkOpensItsAddressWithEachSchemeType) {
    about.show();
    // file, ftp, gopher, http and https put "//" between the scheme and the address, which here
    // adds a third slash; mailto, news, telnet and wais use only the colon; None leaves the
    // address bare.
    const std::pair<UrlType, const char*> cases[] = {
        {UrlType::File, "file:///usr/share/doc/pellamy/manual.html"},
        {UrlType::Ftp, "ftp:///usr/share/doc/pellamy/manual.html"},
        {UrlType::Gopher, "gopher:///usr/share/doc/pellamy/manual.html"},
        {UrlType::Http, "http:///usr/share/doc/pellamy/manual.html"},
        {UrlType::Https, "https:///usr/share/doc/pellamy/manual.html"},
        {UrlType::Mailto, "mailto:/usr/share/doc/pellamy/manual.html"},
        {UrlType::News, "news:/usr/share/doc/pellamy/manual.html"},
        {UrlType::Telnet, "telnet:/usr/share/doc/pellamy/manual.html"},
        {UrlType::Wais, "wais:/usr/share/doc/pellamy/manual.html"},
        {UrlType::None, "/usr/share/doc/pellamy/manual.html"},
    };
    for (const auto& [type, expected] : cases) {
        opened.clear();
        about.setUrl({"/usr/share/doc/pellamy/manual.html", type});
        // The tooltip shows the same full URL that a click hands to the opener.
        EXPECT_EQ(link()->toolTip(), expected);
        clickOn(link());
        EXPECT_EQ(opened, std::vector<std::string>{expected});
    }
    EXPECT_TRUE(about.isVisible()) << "the link leaves the window open";
}

// Without a browser the click is not lost: a box says so and holds the address to copy.
TEST_F(AboutTest, AFailedOpenShowsTheAddressToCopyAndTheBannerHidesTheWindow) {
    succeed = false;
    about.setUrl({"www.example.org/pellamy", UrlType::Https});
    about.show();
    clickOn(link());
    EXPECT_EQ(opened, std::vector<std::string>{"https://www.example.org/pellamy"});
    EXPECT_TRUE(about.isVisible());
    auto* box = about.findChild<QMessageBox*>("box_address");
    ASSERT_NE(box, nullptr) << "the failure passed in silence";
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->text().contains("No web browser could be started"))
        << box->text().toStdString();
    EXPECT_TRUE(box->text().contains("https://www.example.org/pellamy"));
    EXPECT_TRUE(look::isDressed(box));
    // The clipboard is cleared first, so the text found afterwards can only have come from the
    // copy button.
    QApplication::clipboard()->clear();
    clickOn(box->findChild<QPushButton*>("button_copy"));
    EXPECT_EQ(QApplication::clipboard()->text(), "https://www.example.org/pellamy");
    box->close();
    QCoreApplication::processEvents();
    // Pending deferred deletions are run so that the closed box is really destroyed before the
    // check that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(about.findChild<QMessageBox*>("box_address"), nullptr);
    // The banner click hides the window without calling the opener, so the count stays at the
    // single failed open.
    clickOn(about.findChild<QLabel*>("Image1"));
    EXPECT_TRUE(about.isHidden());
    EXPECT_EQ(opened.size(), 1u) << "the banner opens nothing";
    if (const QString dir = qEnvironmentVariable("PELLAMY_SHOTS"); !dir.isEmpty())
        about.grab().save(QDir(dir).filePath("about-window.png"));
}

TEST_F(AboutTest, ByDefaultTheLinkIsTheManualOnDisk) {
    // PELLAMY_TEST_HOMEPAGE is non-empty only in a build that links to a homepage; there the
    // manual checks do not apply and the test is skipped.
    const TURL page = makersPage();
    if (!std::string(PELLAMY_TEST_HOMEPAGE).empty())
        GTEST_SKIP() << "this build links to " << PELLAMY_TEST_HOMEPAGE;
    EXPECT_EQ(page.type, UrlType::File);
    const QFileInfo manual(QString::fromStdString(page.address));
    EXPECT_TRUE(manual.isFile()) << page.address;
    // The address must name an existing file whose name is kManualName, not just any file.
    EXPECT_EQ(manual.fileName(), kManualName);
    EXPECT_EQ(about.url().url(), page.url());
    // The player reads what the link opens, not where it lies on the disk.
    EXPECT_EQ(link()->text(), "Pellamy manual");
    EXPECT_EQ(link()->toolTip(), QString::fromStdString(page.url()));
}

} // namespace
} // namespace pellamy::windows

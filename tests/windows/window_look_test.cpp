// Every side window as a player first sees it, drawn offscreen at its first size: its
// background picture reaches all four edges, and every caption reads clearly on what
// lies under it (a WCAG contrast of at least 4.5 between the text's colour and the
// median colour behind the text).
//
// Set PELLAMY_SHOTS to a folder to keep the pictures.

#include "app/table_choice.h"
#include "client/client_state.h"
#include "look/message_box.h"
#include "look/side_window.h"
#include "tally/tally_records.h"
#include "windows/about_form.h"
#include "windows/download_form.h"
#include "windows/gamestart_form.h"
#include "windows/help_form.h"
#include "windows/spylist_form.h"
#include "windows/tallylist_form.h"
#include "windows/tphrases.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellamy::windows {
namespace {

// Turns an 8-bit sRGB channel into linear light as the WCAG luminance formula does: 255 gives 1.0,
// 0 gives 0, and values at or below the 0.03928 threshold are scaled linearly.
double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Weights the three linear channels, so white has luminance 1 and black 0.
double luminance(QRgb c) {
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

// The lighter luminance plus 0.05 over the darker plus 0.05, whichever order a and b come in:
// white against black gives 1.05 / 0.05 = 21, a colour against itself gives 1.
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A caption: where its text stands in the window.
struct Caption {
    QString name;
    QRect text;
};

// Collects the text rectangle, in window coordinates, of each non-empty label and each check box
// or radio button visible within the window; other buttons are not checked.
std::vector<Caption> captions(QWidget& window) {
    std::vector<Caption> found;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->isVisibleTo(&window))
            continue;
        // The word-wrap flag makes the bounding box break lines as the label does, and
        // intersecting with the label keeps it inside the label.
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect inside = label->fontMetrics()
                                 .boundingRect(label->contentsRect(), flags, label->text())
                                 .intersected(label->rect());
        // Mapped to the window because the colours are read from a grab of the whole window.
        found.push_back({label->objectName() + " \"" + label->text() + "\"",
                         QRect(label->mapTo(&window, inside.topLeft()), inside.size())});
    }
    for (QAbstractButton* box : window.findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QCheckBox*>(box) && !qobject_cast<QRadioButton*>(box))
            continue;
        if (box->text().isEmpty() || !box->isVisibleTo(&window))
            continue;
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        // The style's contents rectangle covers the caption beside the indicator, so the tick box
        // itself is not taken for text.
        const QRect contents = box->style()->subElementRect(qobject_cast<QCheckBox*>(box)
                                                                ? QStyle::SE_CheckBoxContents
                                                                : QStyle::SE_RadioButtonContents,
                                                            &option, box);
        const QRect inside = box->fontMetrics().boundingRect(
            contents, Qt::AlignLeft | Qt::AlignVCenter, box->text());
        found.push_back({box->objectName() + " \"" + box->text() + "\"",
                         QRect(box->mapTo(&window, inside.topLeft()), inside.size())});
    }
    return found;
}

// The median colour of a rectangle, channel by channel, and the pixel in it that stands
// out most from that median: the text drawn over the background.
struct Colours {
    QRgb background;
    QRgb text;
};

// Reads every pixel of the area clipped to the picture; the median per channel stands for the
// background, and the pixel whose luminance lies farthest from it stands for the text.
Colours coloursIn(const QImage& picture, const QRect& area) {
    std::vector<int> reds, greens, blues;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb c = picture.pixel(x, y);
            reds.push_back(qRed(c));
            greens.push_back(qGreen(c));
            blues.push_back(qBlue(c));
        }
    auto median = [](std::vector<int>& v) {
        // nth_element moves the middle value into place without a full sort; with an even count it
        // takes the upper middle, e.g. index 2 of 4.
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const QRgb background = qRgb(median(reds), median(greens), median(blues));
    // Starting at the background means an area with no differing pixel gives text equal to
    // background, a contrast of 1, which fails.
    QRgb text = background;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb c = picture.pixel(x, y);
            if (std::abs(luminance(c) - luminance(background)) >
                std::abs(luminance(text) - luminance(background)))
                text = c;
        }
    return {background, text};
}

struct Recorder : client::ClientOutput {
    void send(const std::string&) override {}
    void addlinetochat(const std::string&, client::Colour) override {}
    void playsound(client::GameSound) override {}
};

struct WindowCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

class WindowLook : public ::testing::TestWithParam<WindowCase> {};

// Built once on first call and kept to program end, so windows made from it never outlive it; the
// player is named You.
client::ClientState& soloState() {
    static client::ClientState state = [] {
        client::ClientState s;
        s.myname = "You";
        return s;
    }();
    return state;
}

tally::TallyRecords& followedVodu() {
    static tally::TallyRecords records = [] {
        tally::TallyRecords r;
        r.follow("Vodu");
        return r;
    }();
    return records;
}

const WindowCase kWindows[] = {
    {"GameOptions",
     [] {
         // Static, so it lives on after this lambda returns.
         static Recorder out;
         return std::make_unique<Tgamestart>(soloState(), out);
     }},
    {"SpyList",
     [] {
         auto spies = std::make_unique<Tspylist>();
         spies->setEntries({"7: Ann", "8: Bob"});
         return spies;
     }},
    {"Help", [] { return std::make_unique<Thelp>(); }},
    {"About", [] { return std::make_unique<Tabout>(); }},
    {"Tally",
     [] {
         auto tally = std::make_unique<windows::Ttallylist>(followedVodu());
         // Only the own seat and Vodu are named; the other four seats are empty.
         tally->loadchecklist({"You", "Vodu", "", "", "", ""}, 1);
         tally->refresh();
         return tally;
     }},
    {"PhraseEditor", [] { return std::make_unique<windows::Tphrases>(nullptr); }},
    {"LobbyDownload", [] { return std::make_unique<Tdownload>(); }},
    // The game's message boxes and its name prompt wear the same look.
    {"Question",
     [] {
         return std::unique_ptr<QWidget>(look::messageBox(
             QMessageBox::Question, "A game is being played at this table. Leave it?",
             QMessageBox::Yes | QMessageBox::No, nullptr));
     }},
    {"AddressToCopy",
     [] {
         return std::unique_ptr<QWidget>(
             look::showAddressToCopy("https://www.example.org/pellamy", nullptr));
     }},
    {"NamePrompt", [] { return std::unique_ptr<QWidget>(app::namePrompt("Ann", nullptr)); }},
};

TEST_P(WindowLook, BackgroundReachesEveryEdgeAndCaptionsStandOut) {
    std::unique_ptr<QWidget> window = GetParam().make();
    // Each case builds a fresh window, which must carry the side-window dressing before anything
    // is drawn.
    ASSERT_TRUE(look::isDressed(window.get())) << "not dressed as a side window";
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Converted to a fixed format and scaled to the widget's size, so pixels line up one to one
    // with the background picture made at that size.
    const QImage shown =
        window->grab().toImage().convertToFormat(QImage::Format_RGB32).scaled(window->size());
    if (const QString dir = qEnvironmentVariable("PELLAMY_SHOTS"); !dir.isEmpty())
        shown.save(QDir(dir).filePath(QString("look-%1.png").arg(GetParam().name)));

    // The picture behind the window, pixel for pixel along its whole rim.
    const QImage wood = look::sideWindowBackground(window->size());
    ASSERT_EQ(wood.size(), shown.size());
    // The rim is the top and bottom rows and the left and right columns; corners are visited
    // twice.
    const int right = shown.width() - 1, bottom = shown.height() - 1;
    std::vector<QPoint> rim;
    for (int x = 0; x <= right; ++x)
        rim.insert(rim.end(), {QPoint(x, 0), QPoint(x, bottom)});
    for (int y = 0; y <= bottom; ++y)
        rim.insert(rim.end(), {QPoint(0, y), QPoint(right, y)});
    int offPicture = 0;
    QPoint firstOff;
    for (const QPoint& at : rim) {
        const QRgb want = wood.pixel(at), got = shown.pixel(at);
        // A pixel counts as off the picture when its three channel differences add to more than 6,
        // e.g. 3, 2 and 2 make 7.
        if (std::abs(qRed(want) - qRed(got)) + std::abs(qGreen(want) - qGreen(got)) +
                std::abs(qBlue(want) - qBlue(got)) >
            6) {
            // Every off pixel is counted but only the first is reported.
            if (offPicture++ == 0)
                firstOff = at;
        }
    }
    EXPECT_EQ(offPicture, 0) << "the edge leaves the picture first at " << firstOff.x() << ","
                             << firstOff.y();

    const std::vector<Caption> all = captions(*window);
    ASSERT_FALSE(all.empty()) << "no caption found to check";
    for (const Caption& caption : all) {
        const Colours colours = coloursIn(shown, caption.text);
        // 4.5 is the WCAG minimum for normal text.
        EXPECT_GE(contrast(colours.text, colours.background), 4.5)
            << caption.name.toStdString() << ": text #" << std::hex << (colours.text & 0xffffff)
            << " on #" << (colours.background & 0xffffff);
    }
}

// Names each instance after its case so a failure shows which window it was.
INSTANTIATE_TEST_SUITE_P(SideWindows, WindowLook, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pellamy::windows

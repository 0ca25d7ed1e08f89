/*
 * Builds the download window with three ways on: download and run the lobby installer, close the
 * window and play alone, or start a lobby program that is already installed. getbuttonClick runs
 * the whole download: it reads the server setting, builds the installer URL, points HttpClient at
 * a QSaveFile and calls Get. It then commits and starts the file, or discards it. While Get runs,
 * HttpClient's signals update the status labels, and abortbuttonClick can set state_ to Stopped,
 * which getbuttonClick checks once Get returns. Settings come from the profile file, and fall back
 * to built-in values when a key is missing or blank. The optional show_ and exit_ handlers take
 * the place of message boxes and of leaving after a successful start.
 */
#include "windows/download_form.h"

#include "look/message_box.h"

#include "client/board_pictures.h"
#include "client/settings.h"
#include "platform/error_report.h"
#include "platform/paths.h"
#include "platform/profile_file.h"
#include "platform/shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cstdio>

namespace pellamy::windows {

namespace {

// Each panel's contents follow this width: the advertisement is kWidth minus 44 pixels wide,
// leaving room for the margins of the window and of the panel.
constexpr int kWidth = 430;
constexpr int kAdvertHeight = 132;
const QColor kLightText(0xfa, 0xf1, 0xd6);
const QColor kGold(0xf0, 0xc8, 0x5a);

QLabel* textLabel(const QString& text, const char* name, QWidget* parent, int pixels = 12,
                  bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // Fonts are sized in pixels, not points, so text takes the same space in the fixed-size panels
    // whatever the screen's resolution.
    QFont font("Arial");
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// The lobby's advertisement: a table of the game under the lobby's name.
QPixmap lobbyAdvert(int width, int height) {
    QPixmap picture(width, height);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wood(0, 0, 0, height);
    wood.setColorAt(0, QColor(0x5a, 0x2e, 0x12));
    wood.setColorAt(1, QColor(0x2a, 0x14, 0x07));
    p.fillRect(picture.rect(), wood);
    p.setPen(QPen(kGold, 2));
    // The border is inset by 3 pixels, half of the 6 taken from the size, so the 2-pixel gold pen
    // is not clipped at the picture's edge.
    p.drawRoundedRect(QRectF(3, 3, width - 6, height - 6), 8, 8);

    QFont title("Georgia");
    title.setStyleHint(QFont::Serif);
    title.setPixelSize(26);
    title.setBold(true);
    p.setFont(title);
    p.setPen(kGold);
    p.drawText(QRect(0, 10, width, 32), Qt::AlignCenter, "The Orbeck Lobby");
    QFont line("Arial");
    line.setPixelSize(12);
    p.setFont(line);
    p.setPen(kLightText);
    p.drawText(QRect(0, 42, width, 18), Qt::AlignCenter,
               "Tables, players and games around the clock");

    // A strip of the board's tiles with two dice rolled beside it.
    const QImage tiles = client::pictures::tilesBoard();
    // At the width of 386 and height of 132 used by the window, the strip is at (14, 64) and 276
    // by 58 pixels, which leaves the right-hand 96 pixels for the dice.
    const QRect strip(14, 64, width - 110, height - 74);
    p.drawImage(strip, tiles);
    for (int t = 1; t <= 5; ++t) {
        const QImage frames = client::pictures::tileStrip(t);
        const int w = frames.width() / 5;
        const QRect cover(strip.left() + 8 + (t - 1) * (w / 2 + 6), strip.top() + 6, w / 2,
                          strip.height() - 12);
        // Only the left fifth of each image (source width w) is drawn, squeezed into a rect w/2
        // wide. The rects step right by w/2 + 6, so the five pieces sit 6 pixels apart.
        p.drawImage(cover, frames, QRect(0, 0, w, frames.height()));
    }
    // With the width of 386 used by the window, the dice land at x 302 and 338, beside the strip's
    // right edge at x 290.
    p.drawImage(QPoint(width - 84, 70), client::pictures::die(5));
    p.drawImage(QPoint(width - 48, 88), client::pictures::die(3));
    return picture;
}

} // namespace

Tdownload::Tdownload(QWidget* parent)
    : look::SideWindow(parent,
                       Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      http_(new platform::HttpClient(this)) {
    setObjectName("Tdownload");
    setWindowTitle(kDownloadCaption);
    http_->setObjectName("HttpCli1");

    // The way on through the lobby.
    QFrame* lobby = panel(this, "panel_lobby");
    Image1_ = new QLabel(lobby);
    Image1_->setObjectName("Image1");
    Image1_->setPixmap(lobbyAdvert(kWidth - 44, kAdvertHeight));
    Image1_->setFixedSize(kWidth - 44, kAdvertHeight);
    // The sign is a child of the picture, not part of the layout, so it is placed by hand over the
    // advertisement.
    auto* closed = new QLabel(kClosedSign, Image1_);
    closed->setObjectName("label_closed");
    closed->setTextFormat(Qt::PlainText);
    {
        QFont font("Arial");
        font.setPixelSize(20);
        font.setBold(true);
        closed->setFont(font);
        closed->setAlignment(Qt::AlignCenter);
        closed->setStyleSheet("color: #f4e4c4; background: rgba(150, 20, 10, 210);"
                              " border: 2px solid #f4e4c4; border-radius: 4px;");
        closed->adjustSize();
        closed->resize(closed->width() + 20, closed->height() + 6);
        // Hung over the middle of the tables.
        closed->move((kWidth - 110 - closed->width()) / 2 + 14, 78);
    }
    Label1_ = textLabel(kDownloadOffer, "Label1", lobby, 13, true);
    getbutton_ = new QPushButton(kGetCaption, lobby);
    getbutton_->setObjectName("getbutton");
    abortbutton_ = new QPushButton(kAbortCaption, lobby);
    abortbutton_->setObjectName("abortbutton");
    infolabel_ = textLabel({}, "infolabel", lobby, 12, true);
    infolabel3_ = textLabel({}, "infolabel3", lobby, 12, true);
    // This hidden label only holds the installer's file name, which HttpCli1DocBegin reads back to
    // build its text.
    infolabel2_ = textLabel({}, "infolabel2", lobby);
    infolabel2_->hide();
    connect(getbutton_, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { getbuttonClick(); }); });
    connect(abortbutton_, &QPushButton::clicked, this, &Tdownload::abortbuttonClick);
    connect(http_, &platform::HttpClient::OnHeaderData, this, &Tdownload::HttpCli1HeaderData);
    connect(http_, &platform::HttpClient::OnDocBegin, this, &Tdownload::HttpCli1DocBegin);
    connect(http_, &platform::HttpClient::OnDocData, this, &Tdownload::HttpCli1DocData);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(getbutton_, 1);
    buttons->addWidget(abortbutton_);
    auto* lobbyColumn = new QVBoxLayout(lobby);
    lobbyColumn->setContentsMargins(10, 10, 10, 8);
    lobbyColumn->setSpacing(6);
    lobbyColumn->addWidget(Image1_, 0, Qt::AlignHCenter);
    lobbyColumn->addWidget(Label1_);
    lobbyColumn->addLayout(buttons);
    lobbyColumn->addWidget(infolabel_);
    lobbyColumn->addWidget(infolabel3_);
    // Each status label keeps one line of height while empty, so the layout does not jump when
    // text appears.
    for (QLabel* status : {infolabel_, infolabel3_})
        status->setMinimumHeight(status->fontMetrics().height());

    // The way on alone.
    QFrame* solo = panel(this, "panel_solo");
    Button1_ = new QPushButton(kSoloCaption, solo);
    Button1_->setObjectName("Button1");
    connect(Button1_, &QPushButton::clicked, this, &Tdownload::Button1Click);
    auto* soloColumn = new QVBoxLayout(solo);
    soloColumn->setContentsMargins(10, 8, 10, 8);
    soloColumn->setSpacing(6);
    soloColumn->addWidget(textLabel(kSoloNote, "Label7", solo));
    soloColumn->addWidget(Button1_, 0, Qt::AlignHCenter);
    soloColumn->addWidget(textLabel(kFirewallNote, "Label3", solo, 11));

    // The way on through a lobby already installed.
    QFrame* others = panel(this, "panel_others");
    Button2_ = new QPushButton(kOthersCaption, others);
    Button2_->setObjectName("Button2");
    connect(Button2_, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { Button2Click(); }); });
    auto* othersColumn = new QVBoxLayout(others);
    othersColumn->setContentsMargins(10, 8, 10, 8);
    othersColumn->setSpacing(6);
    othersColumn->addWidget(textLabel(kOthersNote, "Label5", others));
    othersColumn->addWidget(Button2_, 0, Qt::AlignHCenter);

    for (QPushButton* b : {getbutton_, abortbutton_, Button1_, Button2_}) {
        // With autoDefault off, Enter never presses one of these buttons just because it has
        // focus.
        b->setAutoDefault(false);
        b->setMinimumHeight(26);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    column->addWidget(lobby);
    column->addWidget(solo);
    column->addWidget(others);
    setFixedWidth(kWidth);
    // When heightForWidth gives no answer (a result of 0 or less), the size hint's height is used.
    setFixedSize(kWidth, heightForWidth(kWidth) > 0 ? heightForWidth(kWidth) : sizeHint().height());
}

QString Tdownload::downloadFolder() {
    return platform::Paths::dataDir();
}

void Tdownload::showOverGame() {
    // With no primary screen the window is shown wherever it already is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
}

QString Tdownload::setting(const char* key, const char* fallback) const {
    const platform::ProfileFile file(platform::Paths::dataFile(client::kSettingsFile));
    const std::optional<std::string> value = file.read(client::kSettingsSection, key);
    // A missing key and a value that is only spaces both give the fallback.
    const QString text = value ? QString::fromStdString(*value).trimmed() : QString();
    return text.isEmpty() ? QString(fallback) : text;
}

void Tdownload::message(QMessageBox::Icon icon, const QString& text) {
    if (show_) {
        show_(icon, text);
        return;
    }
    QMessageBox box(icon, windowTitle(), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    look::dress(&box);
    box.exec();
}

void Tdownload::getbuttonClick() {
    state_ = DownloadState::Started;
    const QString server = setting(kLobbyServerKey, kDefaultLobbyServer);
    const std::optional<std::string> url = installerUrl(server.toStdString());
    if (!url) {
        state_ = DownloadState::Stopped;
        infolabel_->setText(kDownloadFailed);
        message(QMessageBox::Warning,
                QString("The lobby server \"%1\" is not a host name or host:port.").arg(server));
        return;
    }
    const QString name = QString::fromStdString(urlFileName(*url));
    infolabel2_->setText(name);

    // The body is kept under a temporary name in the same folder; only a complete one
    // takes the installer's name.
    const QString target = QDir(downloadFolder()).filePath(name);
    // QSaveFile writes to a temporary file; commit gives it the target name, and cancelWriting
    // leaves whatever was at the target untouched.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        message(QMessageBox::Critical,
                QDir::toNativeSeparators(target) + "\n\n" + file.errorString());
        return;
    }
    http_->settings().url = *url;
    http_->settings().requestVersion = kRequestVersion;
    http_->settings().agent = kAgent;
    http_->settings().accept = kAccept;
    http_->settings().noCache = false;
    http_->settings().proxy.clear();
    http_->settings().localAddress = "0.0.0.0";
    // maxBodySize passes kMaxInstallerBytes to the client as the limit on the body it receives.
    http_->settings().maxBodySize = kMaxInstallerBytes;
    http_->setRcvdStream(&file);

    getbutton_->setEnabled(false);
    abortbutton_->setEnabled(true);
    infolabel_->setText(kLoading);
    try {
        http_->Get();
        // Get returns only when the transfer has ended, so file.size() is then the number of bytes
        // received.
        infolabel_->setText(QString::fromStdString(receivedText(file.size())));
    } catch (const platform::HttpError& failure) {
        std::fprintf(stderr, "pellamy: lobby download: %s\n", failure.what());
        infolabel_->setText(kDownloadFailed);
        state_ = DownloadState::Stopped;
    }
    getbutton_->setEnabled(true);
    abortbutton_->setEnabled(false);
    // The client's pointer to the local QSaveFile is cleared before that file goes out of scope at
    // the end of this method.
    http_->setRcvdStream(nullptr);

    // state_ is read after Get because abortbuttonClick, or the failure caught above, may have set
    // it to Stopped during the transfer.
    if (state_ == DownloadState::Stopped) {
        file.cancelWriting();
        return;
    }
    // A failed commit leaves no installer under the target name, so nothing is started.
    if (!file.commit()) {
        state_ = DownloadState::Stopped;
        infolabel_->setText(kDownloadFailed);
        message(QMessageBox::Critical, file.errorString());
        return;
    }
    infolabel3_->setText(kInstalling);
    // The window stays open when starting fails; exit_ runs only after the installer has started.
    if (!platform::Shell::openDownloaded(target, kInstallerParams)) {
        message(QMessageBox::Warning, kStartFailed);
        return;
    }
    if (exit_)
        exit_();
}

// Every header line grows "Loading" by a dot.
void Tdownload::HttpCli1HeaderData() {
    infolabel_->setText(infolabel_->text() + ".");
}

void Tdownload::HttpCli1DocBegin() {
    infolabel3_->setText(
        QString::fromStdString(downloadingText(infolabel2_->text().toStdString())));
}

void Tdownload::HttpCli1DocData() {
    // The count comes from the client each time, so the label shows the running total, not the
    // size of the last chunk.
    infolabel_->setText(QString::fromStdString(bytesText(http_->RcvdCount())));
}

void Tdownload::abortbuttonClick() {
    // Only the client is stopped here; getbuttonClick, when Get returns, sees Stopped and discards
    // the partial file.
    http_->Abort();
    infolabel_->setText(kStoppedByUser);
    state_ = DownloadState::Stopped;
    infolabel3_->setText(kDownloadFailed);
}

void Tdownload::Button1Click() {
    hide();
}

QString Tdownload::findLobby(const QString& program) {
    // A name containing '/' is taken as a path and used only if it is an executable file; a bare
    // name is searched first beside this program, then along the system path.
    if (program.contains('/')) {
        const QFileInfo file(program);
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    const QString beside =
        QStandardPaths::findExecutable(program, {QCoreApplication::applicationDirPath()});
    return beside.isEmpty() ? QStandardPaths::findExecutable(program) : beside;
}

void Tdownload::Button2Click() {
    const QString program = setting(kLobbyProgramKey, kDefaultLobbyProgram);
    const QString found = findLobby(program);
    if (found.isEmpty()) {
        message(QMessageBox::Information, kNoLobby);
        return;
    }
    // The lobby runs on its own with no arguments; exit_ runs only once it has started.
    if (!QProcess::startDetached(found, {})) {
        message(QMessageBox::Warning, kStartFailed);
        return;
    }
    if (exit_)
        exit_();
}

} // namespace pellamy::windows

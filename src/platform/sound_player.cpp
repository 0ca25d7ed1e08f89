#include "platform/sound_player.h"

#include "platform/assets.h"
#include "platform/sound_output.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <dlfcn.h>

namespace pellamy::platform {

namespace {

// Names come from the network too ("CMD_playasound"): only plain words may reach a
// resource path.
bool isPlainName(const QString& name) {
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                           (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!plain)
            return false;
    }
    return true;
}

QString storedPath(const QString& name) {
    if (!isPlainName(name))
        return {};
    initAssets();
    const QString path = QStringLiteral(":/sounds/%1.wav").arg(name.toLower());
    return QFile::exists(path) ? path : QString();
}

// Opens the module at `path` and makes an output that reports its ends to `ended`; null,
// with the reason in `problem`, when it cannot. The module stays loaded for the rest of the
// process: the output's objects live in it.
std::unique_ptr<SoundOutput> openOutput(const QString& path, SoundEnded ended, QString& problem) {
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        problem = why ? QString::fromLocal8Bit(why) : path + ": cannot be opened";
        return nullptr;
    }
    auto create = reinterpret_cast<SoundOutputFactory>(dlsym(handle, kSoundOutputFactoryName));
    if (!create) {
        problem = path + ": not a sound module (it has no " + kSoundOutputFactoryName + ")";
        return nullptr;
    }
    std::unique_ptr<SoundOutput> output(create(kSoundOutputVersion, std::move(ended)));
    if (!output)
        problem = path + ": a sound module of another build of the game";
    return output;
}

} // namespace

QStringList soundModuleCandidates() {
    const QString chosen = qEnvironmentVariable("PELLAMY_SOUND_MODULE");
    if (!chosen.isEmpty())
        return {chosen};
    const QDir own(QCoreApplication::applicationDirPath());
    return {QDir::cleanPath(own.filePath(PELLAMY_SOUND_MODULE_INSTALLED)),
            own.filePath(kSoundModuleFile)};
}

SoundPlayer::SoundPlayer(QObject* parent, QString modulePath)
    : QObject(parent), modulePath_(std::move(modulePath)) {
    // Nothing is loaded or decoded, and the audio system is not asked for its output,
    // before the first sound: a run may play none, and a stored sound is short PCM that
    // loads in well under a frame's time when it is first asked for.
    initAssets();
}

SoundPlayer::~SoundPlayer() = default;

SoundOutput* SoundPlayer::output() {
    if (outputTried_)
        return output_.get();
    outputTried_ = true;
    QStringList candidates =
        modulePath_.isEmpty() ? soundModuleCandidates() : QStringList{modulePath_};
    QString path;
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) {
        problem_ = "no sound module at " + candidates.join(" or ");
    } else {
        output_ = openOutput(
            path,
            [this](const QUrl& source) {
                if (source == current_)
                    current_.clear();
            },
            problem_);
    }
    if (!output_)
        std::fprintf(stderr, "pellamy: sounds are off: %s\n", problem_.toLocal8Bit().constData());
    return output_.get();
}

QUrl SoundPlayer::alertSource() {
    return QUrl(QStringLiteral("qrc:/sounds/fallback/alert.wav"));
}

bool SoundPlayer::isStored(const QString& name) {
    return !storedPath(name).isEmpty();
}

QUrl SoundPlayer::sourceFor(const QString& name) {
    const QString path = storedPath(name);
    return path.isEmpty() ? alertSource() : QUrl(QStringLiteral("qrc") + path);
}

void SoundPlayer::setEnabled(bool on) {
    enabled_ = on;
}

bool SoundPlayer::play(const QString& name, Gate gate) {
    if (gate == Gate::Honour && !enabled_)
        return false;
    const QUrl source = sourceFor(name);
    if (!current_.isEmpty()) {
        const QUrl previous = current_;
        stop();
        emit cutOff(previous);
    }
    current_ = source;
    // Without an output Qt would only print a warning for every sound; the player keeps
    // its state all the same.
    if (SoundOutput* out = output(); out && out->available())
        out->play(source);
    emit started(source);
    return true;
}

void SoundPlayer::stop() {
    current_.clear();
    if (output_)
        output_->stop();
}

QUrl SoundPlayer::current() const {
    return current_;
}

} // namespace pellamy::platform

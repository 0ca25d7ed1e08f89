#include "platform/sound_player.h"

#include "platform/assets.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>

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

} // namespace

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent) {
    // Nothing is decoded, and the audio system is not asked for its output, before the first
    // sound: a run may play none, and a stored sound is short PCM that loads in well under
    // a frame's time when it is first asked for.
    initAssets();
}

SoundPlayer::~SoundPlayer() = default;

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

QSoundEffect* SoundPlayer::effectFor(const QUrl& source) {
    if (QSoundEffect* known = effects_.value(source))
        return known;
    auto* effect = new QSoundEffect(this);
    effect->setSource(source);
    connect(effect, &QSoundEffect::playingChanged, this, [this, effect] {
        if (!effect->isPlaying())
            finished(effect);
    });
    connect(effect, &QSoundEffect::statusChanged, this, [this, effect] {
        if (effect->status() == QSoundEffect::Error)
            finished(effect);
    });
    effects_.insert(source, effect);
    return effect;
}

void SoundPlayer::finished(QSoundEffect* effect) {
    if (effect == playing_) {
        playing_ = nullptr;
        current_.clear();
    }
}

bool SoundPlayer::haveAudioOutput() {
    return !QMediaDevices::defaultAudioOutput().isNull();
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
    if (haveAudioOutput()) {
        playing_ = effectFor(source);
        playing_->play();
    }
    emit started(source);
    return true;
}

void SoundPlayer::stop() {
    current_.clear();
    if (QSoundEffect* effect = playing_) {
        playing_ = nullptr;
        effect->stop();
    }
}

QUrl SoundPlayer::current() const {
    return current_;
}

} // namespace pellamy::platform

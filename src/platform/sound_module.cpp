// The pellamy-sound module: the sound player's output on Qt Multimedia. Loaded by the
// program at its first sound (sound_player.cpp); it links Qt Multimedia so that the program
// does not.

#include "platform/sound_output.h"

#include <QAudioDevice>
#include <QHash>
#include <QMediaDevices>
#include <QObject>
#include <QSoundEffect>

namespace {

using pellamy::platform::SoundEnded;
using pellamy::platform::SoundOutput;

class EffectOutput final : public SoundOutput {
public:
    explicit EffectOutput(SoundEnded ended) : ended_(std::move(ended)) {}
    ~EffectOutput() override {
        // The effects go first, so that none reports its end to an output half destroyed.
        playing_ = nullptr;
        qDeleteAll(effects_);
    }

    bool available() override { return !QMediaDevices::defaultAudioOutput().isNull(); }

    void play(const QUrl& source) override {
        stop();
        playing_ = effectFor(source);
        playing_->play();
    }

    void stop() override {
        if (QSoundEffect* effect = playing_) {
            playing_ = nullptr;
            effect->stop();
        }
    }

private:
    // Each recording is decoded when it is first played and kept for the next time.
    QSoundEffect* effectFor(const QUrl& source) {
        if (QSoundEffect* known = effects_.value(source))
            return known;
        auto* effect = new QSoundEffect;
        effect->setSource(source);
        QObject::connect(effect, &QSoundEffect::playingChanged, effect, [this, effect] {
            if (!effect->isPlaying())
                finished(effect);
        });
        QObject::connect(effect, &QSoundEffect::statusChanged, effect, [this, effect] {
            if (effect->status() == QSoundEffect::Error)
                finished(effect);
        });
        effects_.insert(source, effect);
        return effect;
    }

    void finished(QSoundEffect* effect) {
        if (effect != playing_)
            return;
        playing_ = nullptr;
        if (ended_)
            ended_(effect->source());
    }

    SoundEnded ended_;
    QHash<QUrl, QSoundEffect*> effects_;
    QSoundEffect* playing_ = nullptr;
};

} // namespace

extern "C" Q_DECL_EXPORT SoundOutput* pellamy_sound_output_create(int version, SoundEnded ended) {
    if (version != pellamy::platform::kSoundOutputVersion)
        return nullptr;
    return new EffectOutput(std::move(ended));
}

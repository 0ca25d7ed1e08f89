#pragma once
// Plays the recordings compiled into the program, one at a time.
//
// A sound is asked for by name in any letter case ("DICE", "dice", "wave3"); a name with
// no recording gives a short alert instead. Starting a sound cuts off the one playing.
// The gate is the "Play Sounds" option: it holds back the game sounds, while a request
// made with Gate::Bypass (the chatter sounds) plays regardless. Without an audio device
// the player goes through the same motions silently; it never blocks or fails.
// The audio system is first asked for at the first sound, and each recording is decoded
// when it is first played and kept for the next time.

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

class QSoundEffect;

namespace pellamy::platform {

class SoundPlayer : public QObject {
    Q_OBJECT
public:
    enum class Gate { Honour, Bypass };

    explicit SoundPlayer(QObject* parent = nullptr);
    ~SoundPlayer() override;

    // The recording played for a name: ":/sounds/<name in lower case>.wav" when stored,
    // otherwise the alert.
    static QUrl sourceFor(const QString& name);
    static bool isStored(const QString& name);
    static QUrl alertSource();

    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }

    // Starts the sound for name, cutting off the playing one. Returns false, and leaves
    // the playing sound alone, when the gate holds the request back.
    bool play(const QString& name, Gate gate = Gate::Honour);
    void stop();

    // The sound started last, until it ends, is stopped or is cut off; empty when quiet.
    QUrl current() const;

signals:
    void started(const QUrl& source);
    void cutOff(const QUrl& source);

private:
    QSoundEffect* effectFor(const QUrl& source);
    void finished(QSoundEffect* effect);
    static bool haveAudioOutput();

    QHash<QUrl, QSoundEffect*> effects_;
    QUrl current_;
    QSoundEffect* playing_ = nullptr; // null without an audio output
    bool enabled_ = true;
};

} // namespace pellamy::platform

#pragma once
// Plays the recordings compiled into the program, one at a time.
//
// A sound is asked for by name in any letter case ("DICE", "dice", "wave3"); a name with
// no recording gives a short alert instead. Starting a sound cuts off the one playing.
// The gate is the "Play Sounds" option: it holds back the game sounds, while a request
// made with Gate::Bypass (the chatter sounds) plays regardless. Without an audio device
// the player goes through the same motions silently; it never blocks or fails.
// The audio output lives in a module of its own (sound_output.h), opened at the first
// sound; each recording is decoded when it is first played and kept for the next time. A
// module that cannot be opened is named once on the standard error, and the player goes
// on silently, as without an audio device.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace pellamy::platform {

class SoundOutput;

// Where the program looks for the sound module: $PELLAMY_SOUND_MODULE when set, else the
// installed place relative to the program's folder, else the program's own folder (a
// build tree).
QStringList soundModuleCandidates();
// The module's file name.
inline constexpr char kSoundModuleFile[] = "libpellamy-sound.so";

class SoundPlayer : public QObject {
    Q_OBJECT
public:
    enum class Gate { Honour, Bypass };

    // `modulePath` names the sound module; empty looks for it (soundModuleCandidates()).
    explicit SoundPlayer(QObject* parent = nullptr, QString modulePath = {});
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

    // Whether the sound module has been opened (at the first sound), and why it could not
    // be when it could not.
    bool outputOpened() const { return output_ != nullptr; }
    QString outputProblem() const { return problem_; }

signals:
    void started(const QUrl& source);
    void cutOff(const QUrl& source);

private:
    // The module's output, opened on the first call; null when it cannot be.
    SoundOutput* output();

    QString modulePath_;
    std::unique_ptr<SoundOutput> output_;
    bool outputTried_ = false;
    QString problem_;
    QUrl current_;
    bool enabled_ = true;
};

} // namespace pellamy::platform

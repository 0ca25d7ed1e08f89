#pragma once
// The audio half of the sound player, built as a module of its own (pellamy-sound, beside
// the program) and opened at the first sound. A run that plays no sound (a solo start
// until the first roll, most hosting instances) then loads neither Qt Multimedia nor the
// audio system's client libraries, some 3 MB of memory and 20 shared objects.
//
// The module and the program must come from the same build: the module refuses a program
// that asks for another interface version, so nothing is ever called through a stale
// layout.

#include <QUrl>

#include <functional>

namespace pellamy::platform {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Whether the system has an audio output; without one nothing is played.
    virtual bool available() = 0;
    // Starts the recording at `source` (a qrc: address), cutting off the playing one.
    virtual void play(const QUrl& source) = 0;
    // Stops the playing recording; it is not reported as ended.
    virtual void stop() = 0;
};

// Raise it with every change to SoundOutput or to the factory's arguments.
inline constexpr int kSoundOutputVersion = 1;

// Called when the recording last started ends by itself or cannot be played.
using SoundEnded = std::function<void(const QUrl& source)>;

// The module's one entry point (extern "C", so it is found by this name): a new output, or
// null when `version` is not the module's own.
using SoundOutputFactory = SoundOutput* (*)(int version, SoundEnded ended);
inline constexpr char kSoundOutputFactoryName[] = "pellamy_sound_output_create";

} // namespace pellamy::platform

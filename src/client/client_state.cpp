/*
 * Gives each game sound the name of its stored sound, with one case for every enumerator of
 * GameSound.
 */
#include "client/client_state.h"

namespace pellamy::client {

const char* soundName(GameSound sound) {
    switch (sound) {
    case GameSound::Entered:
        return "entered";
    case GameSound::Slide:
        return "slide";
    case GameSound::Dice:
        return "dice";
    case GameSound::Wonpoint:
        return "wonpoint";
    case GameSound::Nopoint:
        return "nopoint";
    case GameSound::Winner:
        return "winner";
    case GameSound::Gameover:
        return "gameover";
    }
    // Reached only when `sound` holds a value outside the listed enumerators, such as one cast
    // from an integer.
    return "";
}

} // namespace pellamy::client

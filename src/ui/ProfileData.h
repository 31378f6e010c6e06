#pragma once
// One player's profile: name, id of the saved-game file and the counters of the game in
// progress. Stored byte for byte inside the ".pro" file.

#include <cstddef>
#include <cstdint>

#include "engine/Text.h"

#pragma pack(push, 1)
struct ProfileCounterSlot {
    uint8_t filler[260];
    int32_t value;
};

class ProfileData {
public:
    enum Counter { LEVEL = 0, HIGHESTLEVEL, SCORE, LIVES, HEARTS, RESERVEDCOUNTER, COUNTERCOUNT };

    // The most characters (UTF-16 units) a name is typed with.
    static constexpr int NAME_LENGTH = 16;
    // The game's last level (levels count from 0).
    static constexpr int LAST_LEVEL = 82;
    // Hearts gathered toward the next life: 0 .. MAX_HEARTS.
    static constexpr int MAX_HEARTS = 99;
    // The most lives a player holds: two digits, as the head-up display has room for. A life won
    // beyond them is not counted.
    static constexpr int MAX_LIVES = 99;

    // A fresh profile: all bytes zero, then reset() (a new random id).
    ProfileData();

    // Empty name, a new random id, highest level 0, then resetGame().
    void reset();
    // A new game: level, score, hearts and the reserved counter 0, three lives, no saved game.
    void resetGame();
    void addScore(int delta);
    // One more heart; returns 100 - hearts, and at 0 awards a life (up to MAX_LIVES) and starts
    // again.
    int addHeart();
    // One more heart, as addHeart; true when it added a life (not at the most lives a player holds).
    bool addHeartAddsLife();
    void advanceLevel();

    WString getName() const;
    WString getSavedGamePath() const;

    // Brings a profile read from a file within what the game itself writes: the name as the name
    // entry makes it (an unreadable one becomes "..."), the level within the game, the highest
    // level not below it, the counters within their ranges, the saved-game flag 0 or 1. Returns
    // whether anything changed.
    bool bringIntoRange();

    // Whether a character may stand in a name: no control character, no DEL and no half of a
    // surrogate pair.
    static bool isNameCharacter(char16_t c);
    // A name as the name entry gives it: only name characters, no blanks at either end, at most
    // NAME_LENGTH characters.
    static WString fitName(WStringView name);

    int32_t& counter(Counter c) { return counters[c].value; }
    int32_t counter(Counter c) const { return counters[c].value; }
    int32_t& level() { return counter(LEVEL); }
    int32_t& highestLevel() { return counter(HIGHESTLEVEL); }
    int32_t& score() { return counter(SCORE); }
    int32_t& lives() { return counter(LIVES); }
    int32_t& hearts() { return counter(HEARTS); }
    int32_t& reservedCounter() { return counter(RESERVEDCOUNTER); }

    char name[256];
    uint32_t id;
    ProfileCounterSlot counters[COUNTERCOUNT];
    uint8_t bHasSavedGame;
    uint8_t zero[3];
};
#pragma pack(pop)

static_assert(sizeof(ProfileData) == 1848);
static_assert(offsetof(ProfileData, id) == 256);
static_assert(offsetof(ProfileData, counters) == 260);
static_assert(offsetof(ProfileData, bHasSavedGame) == 1844);

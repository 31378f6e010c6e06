/*
 * Holds one player's profile in a fixed byte layout and keeps its counters consistent. The game's
 * actions (scoring, hearts, levels) change the counters, and bringIntoRange() repairs a profile
 * read from a file. Name checks go through fitName(), the same rule the name entry uses.
 */
#include "ui/ProfileData.h"

#include <algorithm>
#include <cstring>

#include "ui/ProfileManager.h"
#include "engine/Product.h"
#include "engine/Random.h"

ProfileData::ProfileData() {
    // Every byte is zeroed first, including the counter fillers and the trailing bytes, so a new
    // profile is written to the file with no leftover memory.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    reset();
}

void ProfileData::reset() {
    name[0] = 0;
    const uint32_t low = randomNext();
    const uint32_t high = randomNext();
    id = low | (high << 16);
    highestLevel() = 0;
    resetGame();
}

void ProfileData::resetGame() {
    level() = 0;
    score() = 0;
    lives() = 3;
    hearts() = 0;
    reservedCounter() = 0;
    bHasSavedGame = 0;
}

void ProfileData::addScore(int delta) {
    const int64_t sum = static_cast<int64_t>(score()) + delta;
    // The sum is done in 64 bits, so a large delta cannot wrap. For example, 2,147,483,000 + 1,000
    // gives INT32_MAX, and 5 − 10 gives 0.
    score() = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

int ProfileData::addHeart() {
    ++hearts();
    // For example, going from 41 to 42 hearts returns 58. Going from 99 to 100 returns 0, awards a
    // life and sets hearts back to 0.
    const int r = 100 - hearts();
    if (r <= 0) {
        if (lives() < MAX_LIVES) ++lives();
        hearts() = 0;
    }
    return r;
}

bool ProfileData::addHeartAddsLife() {
    const int livesBefore = lives();
    addHeart();
    // At MAX_LIVES the hearts still reset, but this returns false.
    return lives() > livesBefore;
}

void ProfileData::advanceLevel() {
    ++level();
    highestLevel() = std::max(highestLevel(), level());
}

WString ProfileData::getName() const {
    // strnlen stops at 256 bytes, so a name with no terminator is still read only within the
    // field.
    return utf8ToWide(std::string_view(name, strnlen(name, sizeof(name))));
}

bool ProfileData::isNameCharacter(char16_t c) { return c >= 32 && c != 0x7F && !(c >= 0xD800 && c <= 0xDFFF); }

WString ProfileData::fitName(WStringView name) {
    WString out;
    for (const char16_t c : name)
        if (isNameCharacter(c)) out.push_back(c);
    const size_t begin = out.find_first_not_of(u' ');
    if (begin == WString::npos) return WString();
    out.erase(0, begin);
    if (out.size() > size_t(NAME_LENGTH)) out.resize(size_t(NAME_LENGTH));
    // Trailing blanks are trimmed after the cut, so "Ann" followed by blanks and cut at 16 ends
    // without blanks.
    out.erase(out.find_last_not_of(u' ') + 1);
    return out;
}

bool ProfileData::bringIntoRange() {
    const ProfileData before = *this;
    name[sizeof(name) - 1] = 0;
    if (name[0] != 0) {
        WString fitted = fitName(getName());
        // A named profile stays named: the players list shows something to read and choose.
        if (fitted.empty()) fitted = u"...";
        if (wideToUtf8(fitted) != name) {
            std::memset(name, 0, sizeof(name));
            setFixedText256(name, fitted);
        }
    }
    level() = std::clamp(level(), 0, LAST_LEVEL);
    // The level is clamped first, because it is the lower bound here. For example, level 90 and
    // highest 5 become 82 and 82.
    highestLevel() = std::clamp(highestLevel(), level(), LAST_LEVEL);
    score() = std::max(score(), 0);
    lives() = std::clamp(lives(), 0, MAX_LIVES);
    hearts() = std::clamp(hearts(), 0, MAX_HEARTS);
    reservedCounter() = 0;
    bHasSavedGame = bHasSavedGame ? 1 : 0;
    return std::memcmp(static_cast<const void*>(&before), static_cast<const void*>(this), sizeof(*this)) != 0;
}

// The name is the profiles path followed by "." and the id as 8 hex digits.
WString ProfileData::getSavedGamePath() const { return format(u"%s.%08x", ProfileManager::getProfilesPath(), id); }

/*
 * Holds the settings and the local high-score table as one packed record that is read from and
 * written to a file byte for byte. Construction zeroes the record, fills in the defaults and the
 * starting table, then loads the file over it. A loaded record is checked setting by setting
 * against the range tables below, with out-of-range values replaced by fresh defaults, and its
 * rows are normalized and resorted. A zero installation id is then replaced by a random one, and
 * addHighScore inserts a finished game, sealing its row with a salted MD5.
 */
#include "ui/GameConfiguration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "ui/ProfileData.h"
#include "ui/UserFiles.h"
#include "engine/Logger.h"
#include "engine/MD5Context.h"
#include "engine/Product.h"
#include "engine/Random.h"
#include "engine/Utilities.h"
#include "platform/InputCodes.h"

namespace {

using Record = GameConfigurationRecord;

// The whole-number settings and the values their uses take.
struct IntSetting {
    const char16_t* name;
    int32_t Record::*field;
    int32_t lowest, highest;
};
// Ranges are inclusive and are checked through the member pointers, so a setting added here is
// both checked and reset, and its default in setDefaultSettings must lie in range; soundVolume 90
// is reported as "soundVolume 90" and becomes 24.
constexpr IntSetting kIntSettings[] = {
    {u"detailLevel", &Record::detailLevel, 0, 1},
    {u"maxFramesPerSecond", &Record::maxFramesPerSecond, 25, 125},
    {u"soundQuality", &Record::soundQuality, 0, 2},
    {u"soundVolume", &Record::soundVolume, 0, 24},
    {u"musicVolume", &Record::musicVolume, 0, 24},
    {u"countryIndex", &Record::countryIndex, 0, 240},
};

// The byte flags: 0 or 1.
struct FlagSetting {
    const char16_t* name;
    uint8_t Record::*field;
};
constexpr FlagSetting kFlagSettings[] = {
    {u"bFullScreen", &Record::bFullScreen},         {u"bAllowLetterbox", &Record::bAllowLetterbox},
    {u"bBilinearFilter", &Record::bBilinearFilter}, {u"bUseVSync", &Record::bUseVSync},
    {u"bShowFps", &Record::bShowFps},               {u"bInGameMusic", &Record::bInGameMusic},
    {u"bMuteAudio", &Record::bMuteAudio},           {u"bAllowCheats", &Record::bAllowCheats},
    {u"bTutorial", &Record::bTutorial},             {u"bColorBlind", &Record::bColorBlind},
    {u"bSwapMouse", &Record::bSwapMouse},           {u"bColorizeMouse", &Record::bColorizeMouse},
    {u"bOnlineConfigured", &Record::bOnlineConfigured}, {u"bPlayerNameRequested", &Record::bPlayerNameRequested},
};

template <size_t N>
void terminate(char (&text)[N]) {
    // N comes from the array type, so product (32 bytes) gets text[31] = 0 and reads as a
    // terminated string.
    text[N - 1] = 0;
}

// Every setting's default; the high-score table is left as it is.
void setDefaultSettings(Record& r) {
    setFixedText32(r.product, getProductName());
    setFixedText16(r.version, getProductVersion());
    // The last two bytes stay 0 from the zeroing done before this call.
    r.countryCode[0] = r.countryCode[1] = '-';
    r.detailLevel = 1;
    r.maxFramesPerSecond = 100;
    r.bFullScreen = 1;
    r.bAllowLetterbox = 1;
    r.bBilinearFilter = 1;
    r.bUseVSync = 0;
    r.bShowFps = 0;
    r.soundQuality = 1;
    r.soundVolume = 24;
    r.musicVolume = 15;
    r.bInGameMusic = 1;
    r.bMuteAudio = 0;
    r.bAllowCheats = 0;
    r.bTutorial = 1;
    r.bColorBlind = 0;
    r.bSwapMouse = 0;
    r.bColorizeMouse = 1;
    r.bOnlineConfigured = 0;
    r.masterServer.family = 2;
    r.countryIndex = 0;
    // A unit vector, which passes the per-component check in replaceUnusableSettings.
    r.countryDirection[0] = r.countryDirection[1] = 0.0f;
    r.countryDirection[2] = -1.0f;
    // Six pairs of two codes, copied row by row into keyBindings; the two arrays are the same
    // size.
    static const int32_t bindings[6][2] = {{203, 258}, {205, 259}, {200, 256}, {208, 257}, {57, 272}, {28, 273}};
    std::memcpy(r.keyBindings, bindings, sizeof(bindings));
    r.bPlayerNameRequested = 1;
}

}  // namespace

GameConfiguration::GameConfiguration() : GameConfigurationRecord() {
    setDefaults();
    load();
}

void GameConfiguration::setDefaults() {
    // Only the record part is zeroed, including its padding and reserved bytes, which are stored
    // with it; both sizes are 3120.
    std::memset(static_cast<GameConfigurationRecord*>(this), 0, sizeof(GameConfigurationRecord));
    setDefaultSettings(*this);
    resetHighScores();
}

void GameConfiguration::resetHighScores() {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    for (int i = 0; i < 10; ++i) {
        HIGHSCOREENTRY& row = highScores[i];
        std::memset(&row, 0, sizeof(row));
        // Scores run 100000, 90000, ... 10000 from row 0 to row 9, all with the current time and
        // an all-zero seal.
        row.score = 100000 - 10000 * i;
        row.time = now;
    }
}

void GameConfiguration::computeSeal(const HIGHSCOREENTRY& row, uint8_t seal[16]) {
    // A copy with its seal zeroed is hashed, so the seal is never hashed into itself and the
    // output may point into row.seal, as addHighScore does.
    HIGHSCOREENTRY unsealed = row;
    std::memset(unsealed.seal, 0, sizeof(unsealed.seal));
    const uint32_t salt = kScoreSealSalt;
    MD5Context context;
    context.update(&salt, 4);
    context.update(&unsealed, sizeof(unsealed));
    context.final(seal);
}

int GameConfiguration::addHighScore(int score, int level, bool bSeal, WStringView name) {
    int i = 0;
    while (i < 10 && highScores[i].score > score) ++i;
    if (i == 10) return -1;
    // Shifts the rows below down; the old row 9 drops off.
    for (int k = 9; k > i; --k) highScores[k] = highScores[k - 1];
    HIGHSCOREENTRY& row = highScores[i];
    // The new row starts from zero bytes so that nothing of the row it replaced is sealed with it.
    std::memset(&row, 0, sizeof(row));
    setFixedText256(row.name, name);
    row.score = score;
    row.level = level;
    row.time = static_cast<int64_t>(std::time(nullptr));
    if (bSeal) computeSeal(row, row.seal);
    else row.seal[0] = 1;
    return i;
}

WString GameConfiguration::replaceUnusableSettings() {
    terminate(product);
    terminate(version);
    terminate(reservedText);
    // Keeps the country code to two characters.
    countryCode[2] = countryCode[3] = 0;
    // Fresh defaults to take values from, since the record being checked cannot supply them.
    Record defaults{};
    setDefaultSettings(defaults);
    WString replaced;
    auto note = [&replaced](const WString& what) { replaced += (replaced.empty() ? u"" : u", ") + what; };
    for (const IntSetting& s : kIntSettings) {
        int32_t& value = this->*s.field;
        if (value >= s.lowest && value <= s.highest) continue;
        note(format(u"%s %d", s.name, value));
        value = defaults.*s.field;
    }
    for (const FlagSetting& s : kFlagSettings) {
        uint8_t& value = this->*s.field;
        if (value <= 1) continue;
        note(format(u"%s %d", s.name, int(value)));
        value = defaults.*s.field;
    }
    // A direction on the globe, as the country picker writes it.
    bool direction = true;
    // Each component must be finite and within [-1, 1], and NaN fails isfinite; one bad component
    // replaces all three.
    for (const float v : countryDirection) direction = direction && std::isfinite(v) && std::fabs(v) <= 1.0f;
    if (!direction) {
        note(format(u"countryDirection (%g, %g, %g)", double(countryDirection[0]), double(countryDirection[1]),
                    double(countryDirection[2])));
        std::memcpy(countryDirection, defaults.countryDirection, sizeof(countryDirection));
    }
    for (int pair = 0; pair < 6; ++pair)
        for (int k = 0; k < 2; ++k) {
            int32_t& key = keyBindings[pair][k];
            // Each of the twelve codes is checked and replaced on its own.
            if (key >= 0 && key < INPUT_KEY_COUNT) continue;
            note(format(u"keyBindings[%d][%d] %d", pair, k, key));
            key = defaults.keyBindings[pair][k];
        }
    return replaced;
}

bool GameConfiguration::bringScoresIntoRange() {
    bool changed = false;
    for (HIGHSCOREENTRY& row : highScores) {
        // A snapshot, so that any change below, even the added terminator, is noticed.
        const HIGHSCOREENTRY before = row;
        terminate(row.name);
        const WString fitted = ProfileData::fitName(utf8ToWide(row.name));
        if (wideToUtf8(fitted) != row.name) {
            // Zeroed first so that no bytes of the old name stay behind the new one.
            std::memset(row.name, 0, sizeof(row.name));
            setFixedText256(row.name, fitted);
        }
        row.level = std::clamp(row.level, 0, HIGHSCORE_LEVEL_COUNT - 1);
        row.score = std::max(row.score, 0);
        if (std::memcmp(&before, &row, sizeof(row)) == 0) continue;
        // The seal it came with does not vouch for the row as it is now.
        std::memset(row.seal, 0, sizeof(row.seal));
        row.seal[0] = 1;
        changed = true;
    }
    // Best first, as the game keeps them; rows of equal score keep their order.
    HIGHSCOREENTRY* rows = highScores;
    // The is_sorted check keeps an already ordered table from counting as changed; both calls use
    // the same descending order.
    if (!std::is_sorted(rows, rows + 10, [](const HIGHSCOREENTRY& a, const HIGHSCOREENTRY& b) { return a.score > b.score; })) {
        std::stable_sort(rows, rows + 10, [](const HIGHSCOREENTRY& a, const HIGHSCOREENTRY& b) { return a.score > b.score; });
        changed = true;
    }
    return changed;
}

void GameConfiguration::load() {
    const bool loaded =
        loadUserFile(getConfigurationFileName(), getProductVersion(), static_cast<GameConfigurationRecord*>(this), sizeof(GameConfigurationRecord));
    if (loaded) {
        // A sealed file proves nothing about what it holds: anyone can seal any bytes.
        const WString path = getUserDataFolder() + getConfigurationFileName();
        const WString replaced = replaceUnusableSettings();
        if (!replaced.empty()) {
            const WString message = format(u"'%s' holds settings the game cannot use (%s); their defaults are used instead.", path, replaced);
            qelLogText(u"GameConfiguration::load", message);
            writeStandardErrorOnce(message, message);
        }
        if (bringScoresIntoRange())
            qelLog(u"GameConfiguration::load", u"'%s' held high-score rows that the game does not write; they were brought into range.",
                   path);
    }
    // 0 means there is no id yet, from the zeroed defaults or from a file holding 0; the new id is
    // written on the next save.
    if (installationId == 0) {
        const uint32_t low = randomNext();
        const uint32_t high = randomNext();
        installationId = low | (high << 16);
    }
}

bool GameConfiguration::save() {
    return saveUserFile(getConfigurationFileName(), getProductVersion(), static_cast<GameConfigurationRecord*>(this), sizeof(GameConfigurationRecord));
}

WString GameConfiguration::getConfigurationFileName() { return getProductName() + u".hst"; }

// The settings record with its high-score table: layout, defaults, insertion, seals and the file.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ui/GameConfiguration.h"
#include "ui/ProfileManager.h"
#include "engine/FileManager.h"
#include "engine/MD5Context.h"
#include "engine/Product.h"
#include "engine/Random.h"
#include "engine/Utilities.h"
#include "support/TestFolder.h"
#include "FreshUserFiles.h"

class GameConfigurationTest : public FreshUserFiles {};

namespace {

const uint8_t* bytes(const GameConfiguration& c) { return reinterpret_cast<const uint8_t*>(static_cast<const GameConfigurationRecord*>(&c)); }
int32_t intAt(const GameConfiguration& c, size_t offset) {
    int32_t v;
    std::memcpy(&v, bytes(c) + offset, 4);
    return v;
}
std::string hstPath() { return wideToUtf8(getUserDataFolder() + GameConfiguration::getConfigurationFileName()); }

// The seal computed from the rule, independently of the record's own code: MD5 over the salt
// (little-endian) and the 288 row bytes with the seal zeroed.
void expectedSeal(const HIGHSCOREENTRY& row, uint8_t out[16]) {
    uint8_t buffer[4 + sizeof(HIGHSCOREENTRY)];
    const uint8_t salt[4] = {0xa7, 0x41, 0x9c, 0x5e};
    std::memcpy(buffer, salt, 4);
    std::memcpy(buffer + 4, &row, sizeof(row));
    std::memset(buffer + 4, 0, 16);
    md5(out, buffer, sizeof(buffer));
}

}  // namespace

TEST_F(GameConfigurationTest, DefaultsSitAtTheirFileOffsets) {
    GameConfiguration c;
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes(c)), "VeskDiruzuri");
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes(c) + 32), "1.47");
    EXPECT_EQ(bytes(c)[48], 0);
    EXPECT_NE(intAt(c, 80), 0) << "installation id is drawn when none is stored";
    EXPECT_EQ(std::memcmp(bytes(c) + 84, "--\0\0", 4), 0);
    for (int i = 0; i < 10; ++i) {
        const size_t row = 88 + 288 * i;
        EXPECT_EQ(intAt(c, row + 276), 100000 - 10000 * i);
        EXPECT_EQ(intAt(c, row + 272), 0);
        EXPECT_EQ(bytes(c)[row + 16], 0) << "empty name";
        for (int k = 0; k < 16; ++k) EXPECT_EQ(bytes(c)[row + k], 0) << "a default row has no seal";
    }
    EXPECT_EQ(intAt(c, 2968), 1);
    EXPECT_EQ(intAt(c, 2972), 100);
    const uint8_t display[8] = {1, 1, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes(c) + 2976, display, 8), 0);
    EXPECT_EQ(intAt(c, 2984), 1);
    EXPECT_EQ(intAt(c, 2988), 24);
    EXPECT_EQ(intAt(c, 2992), 15);
    const uint8_t flags[8] = {1, 0, 0, 1, 0, 0, 1, 0};
    EXPECT_EQ(std::memcmp(bytes(c) + 2996, flags, 8), 0);
    EXPECT_EQ(bytes(c)[3004], 2) << "AF_INET";
    EXPECT_EQ(intAt(c, 3020), 0);
    float z;
    std::memcpy(&z, bytes(c) + 3032, 4);
    EXPECT_EQ(z, -1.0f);
    const int32_t keys[12] = {203, 258, 205, 259, 200, 256, 208, 257, 57, 272, 28, 273};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(intAt(c, 3036 + 4 * i), keys[i]);
    EXPECT_EQ(bytes(c)[3100], 1);
}

TEST_F(GameConfigurationTest, AddHighScoreInsertsAtTheFirstRowNotAbove) {
    struct Case {
        int score;
        int expectedRow;
    } cases[] = {{5000, -1}, {9999, -1}, {10000, 9}, {70000, 3}, {70001, 3}, {100000, 0}, {2000000, 0}};
    for (const Case& k : cases) {
        GameConfiguration c;
        EXPECT_EQ(c.addHighScore(k.score, 7, false, u"Ann"), k.expectedRow) << k.score;
        if (k.expectedRow < 0) {
            for (int i = 0; i < 10; ++i) EXPECT_EQ(c.highScores[i].score, 100000 - 10000 * i);
            continue;
        }
        EXPECT_EQ(c.highScores[k.expectedRow].score, k.score);
        EXPECT_EQ(c.highScores[k.expectedRow].level, 7);
        EXPECT_STREQ(c.highScores[k.expectedRow].name, "Ann");
        // Rows above stay, rows below move down one, the old tenth row falls out.
        for (int i = 0; i < k.expectedRow; ++i) EXPECT_EQ(c.highScores[i].score, 100000 - 10000 * i);
        for (int i = k.expectedRow + 1; i < 10; ++i) EXPECT_EQ(c.highScores[i].score, 100000 - 10000 * (i - 1));
    }
}

TEST_F(GameConfigurationTest, EqualScoreGoesAboveTheStoredOne) {
    GameConfiguration c;
    c.addHighScore(70000, 1, false, u"First");
    EXPECT_EQ(c.addHighScore(70000, 2, false, u"Second"), 3);
    EXPECT_STREQ(c.highScores[3].name, "Second");
    EXPECT_STREQ(c.highScores[4].name, "First");
}

TEST_F(GameConfigurationTest, UnsealedAndSealedRows) {
    GameConfiguration c;
    const int u = c.addHighScore(55000, 3, false, u"Plain");
    const uint8_t unsealed[16] = {1};
    EXPECT_EQ(std::memcmp(c.highScores[u].seal, unsealed, 16), 0);

    const int s = c.addHighScore(95000, 9, true, u"Sealed \u00e9");
    uint8_t expected[16];
    expectedSeal(c.highScores[s], expected);
    EXPECT_EQ(std::memcmp(c.highScores[s].seal, expected, 16), 0);

    // Every byte of the row is covered by the seal.
    HIGHSCOREENTRY changed = c.highScores[s];
    for (size_t offset : {size_t{16}, size_t{200}, size_t{272}, size_t{276}, size_t{287}}) {
        HIGHSCOREENTRY row = changed;
        reinterpret_cast<uint8_t*>(&row)[offset] ^= 0x01;
        uint8_t other[16];
        GameConfiguration::computeSeal(row, other);
        EXPECT_NE(std::memcmp(other, c.highScores[s].seal, 16), 0) << offset;
    }
}

TEST_F(GameConfigurationTest, NewRowStartsFromZeroBytes) {
    GameConfiguration c;
    // The row the new score lands on held a long name; nothing of it may survive behind the new
    // name's terminator, or it would be sealed and uploaded with the new score.
    std::memset(c.highScores[2].name, 'x', 255);
    c.highScores[2].name[255] = 0;
    std::memset(c.highScores[1].name, 'y', 255);
    c.highScores[1].name[255] = 0;
    ASSERT_EQ(c.addHighScore(85000, 4, true, u"Bo"), 2);
    const HIGHSCOREENTRY& row = c.highScores[2];
    for (size_t i = 3; i < sizeof(row.name); ++i) ASSERT_EQ(row.name[i], 0) << i;
    EXPECT_EQ(c.highScores[3].name[0], 'x') << "the old row moved down whole";
}

TEST_F(GameConfigurationTest, LongNameIsCutAtAWholeCharacter) {
    GameConfiguration c;
    WString name(254, u'a');
    name += u"\u20ac";  // three UTF-8 bytes that would end at byte 257
    ASSERT_EQ(c.addHighScore(200000, 1, false, name), 0);
    EXPECT_EQ(std::strlen(c.highScores[0].name), 254u);
}

TEST_F(GameConfigurationTest, SavedFileReadsBackUnchangedAndKeepsTheInstallationId) {
    uint32_t id;
    {
        GameConfiguration c;
        c.addHighScore(123456, 12, true, u"Kim");
        c.soundVolume = 7;
        c.bShowFps = 1;
        id = c.installationId;
        c.save();
    }
    GameConfiguration again;
    EXPECT_EQ(again.installationId, id);
    EXPECT_EQ(again.soundVolume, 7);
    EXPECT_EQ(again.bShowFps, 1);
    EXPECT_STREQ(again.highScores[0].name, "Kim");
    uint8_t seal[16];
    GameConfiguration::computeSeal(again.highScores[0], seal);
    EXPECT_EQ(std::memcmp(seal, again.highScores[0].seal, 16), 0);
    again.save();
    GameConfiguration third;
    EXPECT_EQ(std::memcmp(bytes(third), bytes(again), sizeof(GameConfigurationRecord)), 0);
}

TEST_F(GameConfigurationTest, DamagedOrForeignFileIsKeptAsideAndDefaultsStand) {
    struct Case {
        const char* what;
        void (*spoil)(const std::string& path);
    } cases[] = {
        {"flipped byte", [](const std::string& p) {
             std::string b = readFileBytes(p);
             b[b.size() - 3] ^= 0x40;
             writeFileBytes(p, b);
         }},
        {"cut short", [](const std::string& p) { writeFileBytes(p, readFileBytes(p).substr(0, 70)); }},
        {"foreign key", [](const std::string&) {
             GameConfigurationRecord r{};
             FileManager::saveSignedFile(getUserDataFolder(), GameConfiguration::getConfigurationFileName(), u"0.99", &r, sizeof(r));
         }},
        {"other size", [](const std::string&) {
             uint8_t r[100] = {};
             FileManager::saveSignedFile(getUserDataFolder(), GameConfiguration::getConfigurationFileName(), getProductVersion(), r, 100);
         }},
    };
    for (const Case& k : cases) {
        std::remove((hstPath() + ".bad").c_str());
        {
            GameConfiguration c;
            c.soundVolume = 3;
            c.save();
        }
        k.spoil(hstPath());
        const std::string spoilt = readFileBytes(hstPath());
        GameConfiguration c;
        EXPECT_EQ(c.soundVolume, 24) << k.what;
        EXPECT_EQ(readFileBytes(hstPath() + ".bad"), spoilt) << k.what << ": the refused file is kept aside";
        EXPECT_FALSE(fileExists(utf8ToWide(hstPath()))) << k.what;
    }
}

TEST_F(GameConfigurationTest, MissingFileLeavesNoBadFile) {
    GameConfiguration c;
    EXPECT_FALSE(fileExists(utf8ToWide(hstPath() + ".bad")));
    EXPECT_EQ(c.musicVolume, 15);
}

// Each number a forged (validly sealed) file can hold that its use cannot take: the setting takes
// its default, standard error names it and its value once (however often the file is read), and
// the next save writes the default, not the value read. Every other setting, usable values at the
// ends of their ranges among them, is read as it was stored.
TEST_F(GameConfigurationTest, UnusableSettingsTakeTheirDefaultsAndAreSaidOnce) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    using R = GameConfigurationRecord;
    struct Case {
        const char* said;
        // Puts the unusable value in; then its default.
        std::function<void(R&)> spoil, restore;
    };
    auto intCase = [](const char* said, int32_t R::*field, int32_t value, int32_t fallback) {
        return Case{said, [=](R& r) { r.*field = value; }, [=](R& r) { r.*field = fallback; }};
    };
    auto flagCase = [](const char* said, uint8_t R::*field, uint8_t value, uint8_t fallback) {
        return Case{said, [=](R& r) { r.*field = value; }, [=](R& r) { r.*field = fallback; }};
    };
    auto keyCase = [](const char* said, int pair, int k, int32_t value, int32_t fallback) {
        return Case{said, [=](R& r) { r.keyBindings[pair][k] = value; }, [=](R& r) { r.keyBindings[pair][k] = fallback; }};
    };
    auto directionCase = [](const char* said, float x, float y, float z) {
        return Case{said,
                    [=](R& r) {
                        r.countryDirection[0] = x;
                        r.countryDirection[1] = y;
                        r.countryDirection[2] = z;
                    },
                    [](R& r) {
                        r.countryDirection[0] = r.countryDirection[1] = 0.0f;
                        r.countryDirection[2] = -1.0f;
                    }};
    };
    const Case cases[] = {
        intCase("detailLevel 5", &R::detailLevel, 5, 1),
        intCase("detailLevel -1", &R::detailLevel, -1, 1),
        intCase("maxFramesPerSecond 0", &R::maxFramesPerSecond, 0, 100),
        intCase("maxFramesPerSecond 2147483647", &R::maxFramesPerSecond, INT32_MAX, 100),
        intCase("soundQuality 7", &R::soundQuality, 7, 1),
        intCase("soundVolume 90", &R::soundVolume, 90, 24),
        intCase("musicVolume -4", &R::musicVolume, -4, 15),
        intCase("musicVolume -2147483648", &R::musicVolume, INT32_MIN, 15),
        intCase("countryIndex 999", &R::countryIndex, 999, 0),
        flagCase("bFullScreen 2", &R::bFullScreen, 2, 1),
        flagCase("bMuteAudio 200", &R::bMuteAudio, 200, 0),
        flagCase("bPlayerNameRequested 255", &R::bPlayerNameRequested, 255, 1),
        keyCase("keyBindings[4][0] 100000", 4, 0, 100000, 57),
        keyCase("keyBindings[0][1] -1", 0, 1, -1, 258),
        keyCase("keyBindings[5][1] 456", 5, 1, 456, 273),
        directionCase("countryDirection (nan, 0, -1)", nan, 0.0f, -1.0f),
        directionCase("countryDirection (0, inf, 0)", 0.0f, inf, 0.0f),
        directionCase("countryDirection (0, 0, 1e+30)", 0.0f, 0.0f, 1e30f),
    };
    // Usable values away from the defaults, at the ends of their ranges.
    R usable;
    {
        GameConfiguration c;
        c.detailLevel = 0;
        c.maxFramesPerSecond = 125;
        c.soundQuality = 0;
        c.soundVolume = 0;
        c.musicVolume = 24;
        c.countryIndex = 240;
        c.bFullScreen = 0;
        c.bMuteAudio = 1;
        c.keyBindings[1][0] = 455;
        c.keyBindings[1][1] = 0;
        c.countryDirection[0] = 1.0f;
        c.countryDirection[2] = 0.0f;
        usable = c;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        R forged = usable, expected = usable;
        c.spoil(forged);
        c.restore(expected);
        ASSERT_TRUE(FileManager::saveSignedFile(getUserDataFolder(), GameConfiguration::getConfigurationFileName(), getProductVersion(),
                                                &forged, sizeof(forged)));
        testing::internal::CaptureStderr();
        GameConfiguration first;
        GameConfiguration second;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::memcmp(static_cast<R*>(&first), &expected, sizeof(R)), 0);
        EXPECT_EQ(std::memcmp(static_cast<R*>(&second), &expected, sizeof(R)), 0);
        size_t said = 0;
        for (size_t at = err.find(c.said); at != std::string::npos; at = err.find(c.said, at + 1)) ++said;
        EXPECT_EQ(said, 1u) << err;
        EXPECT_NE(err.find(hstPath()), std::string::npos) << err;
        // Never written back: the next save holds the default.
        ASSERT_TRUE(first.save());
        R stored;
        ASSERT_TRUE(FileManager::loadSignedFile(getUserDataFolder(), GameConfiguration::getConfigurationFileName(), getProductVersion(),
                                                &stored, sizeof(stored)));
        EXPECT_EQ(std::memcmp(&stored, &expected, sizeof(R)), 0);
    }
}

namespace {

// Writes a validly sealed ".hst" whose table holds the rows given, the rest of the record valid.
void writeTable(const std::vector<HIGHSCOREENTRY>& rows) {
    GameConfigurationRecord record;
    {
        GameConfiguration c;
        record = c;
    }
    for (size_t i = 0; i < rows.size(); ++i) record.highScores[i] = rows[i];
    ASSERT_TRUE(FileManager::saveSignedFile(getUserDataFolder(), GameConfiguration::getConfigurationFileName(), getProductVersion(),
                                            &record, sizeof(record)));
}

HIGHSCOREENTRY row(const std::string& nameBytes, int level, int score, bool sealed) {
    HIGHSCOREENTRY r{};
    std::memcpy(r.name, nameBytes.data(), std::min(nameBytes.size(), sizeof(r.name)));
    r.level = level;
    r.score = score;
    r.time = 1700000000;
    if (sealed) GameConfiguration::computeSeal(r, r.seal);
    else r.seal[0] = 1;
    return r;
}

bool unsealedMark(const HIGHSCOREENTRY& r) {
    const uint8_t mark[16] = {1};
    return std::memcmp(r.seal, mark, 16) == 0;
}

}  // namespace

// A forged table: names of any length and bytes, levels and scores outside what a game reaches,
// rows out of order. Read, it holds what the game itself could have written: names as a player's
// name can be (at most sixteen characters, no control characters or halves of surrogate pairs, no
// blanks at the ends), levels the high-score screen can name, no score below 0, the best row first.
// A row that was changed no longer carries a seal that would vouch for it; an unchanged row keeps
// its own.
TEST_F(GameConfigurationTest, ForgedRowsAreBroughtWithinWhatTheGameWrites) {
    struct Case {
        const char* what;
        HIGHSCOREENTRY forged;
        const char16_t* name;
        int level, score;
        bool changed;
    };
    std::string longest(255, 'W');
    std::string unterminated(256, 'x');
    const Case cases[] = {
        {"a name of 255 bytes", row(longest, 3, 90000, true), u"WWWWWWWWWWWWWWWW", 3, 90000, true},
        {"a name without its terminator", row(unterminated, 3, 80000, true), u"xxxxxxxxxxxxxxxx", 3, 80000, true},
        {"control characters", row("\x01" "A\tn\x1bn\x7f", 3, 70000, true), u"Ann", 3, 70000, true},
        {"blanks around the name", row("   Bo   ", 3, 60000, true), u"Bo", 3, 60000, true},
        // Bytes that are not well-formed UTF-8 read as replacement characters, one a byte, never as
        // the character an overlong form would hide.
        {"an overlong encoding of a control", row("C\xc0\x81y", 3, 50000, true), u"C\uFFFD\uFFFDy", 3, 50000, true},
        {"a lone surrogate", row("D\xed\xa0\x80i", 3, 40000, true), u"D\uFFFD\uFFFD\uFFFDi", 3, 40000, true},
        {"a level below the table", row("Ed", -5, 30000, true), u"Ed", 0, 30000, true},
        {"a level beyond the table", row("Flo", 1000, 20000, true), u"Flo", 89, 20000, true},
        {"a negative score", row("Gus", 4, -50, true), u"Gus", 4, 0, true},
        {"a sealed row as the game writes it", row("Hal \xc3\xa9", 89, 10000, true), u"Hal \u00e9", 89, 10000, false},
    };
    // Rows as the game writes them are read as they are, seal and all.
    const Case kept[] = {
        {"the longest name the game writes", row("ABCDEFGHIJKLMNOP", 0, 9000, true), u"ABCDEFGHIJKLMNOP", 0, 9000, false},
        {"an unnamed player's row", row("", 82, 8000, false), u"", 82, 8000, false},
    };
    std::vector<HIGHSCOREENTRY> rows;
    for (const Case& c : cases) rows.push_back(c.forged);
    writeTable(rows);
    GameConfiguration config;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HIGHSCOREENTRY* found = nullptr;
        for (const HIGHSCOREENTRY& r : config.highScores)
            if (r.time == c.forged.time && utf8ToWide(r.name) == c.name && r.score == c.score) found = &r;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->level, c.level);
        EXPECT_EQ(std::strlen(found->name), wideToUtf8(c.name).size());
        if (c.changed) EXPECT_TRUE(unsealedMark(*found));
        else EXPECT_EQ(std::memcmp(found->seal, c.forged.seal, 16), 0);
    }
    // Rows out of order in the file are read best first, rows of equal score in the file's order;
    // rows as the game writes them move whole, seal and all.
    std::vector<HIGHSCOREENTRY> unordered;
    for (int i = 0; i < 8; ++i) unordered.push_back(row("R" + std::to_string(i), 0, (i % 3) * 1000, false));
    for (const Case& c : kept) unordered.push_back(c.forged);
    writeTable(unordered);
    GameConfiguration sorted;
    const char* expected[10] = {"ABCDEFGHIJKLMNOP", "", "R2", "R5", "R1", "R4", "R7", "R0", "R3", "R6"};
    for (int i = 0; i < 10; ++i) EXPECT_STREQ(sorted.highScores[i].name, expected[i]) << i;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(kept[i].what);
        EXPECT_EQ(std::memcmp(&sorted.highScores[i], &kept[i].forged, sizeof(HIGHSCOREENTRY)), 0);
    }
}

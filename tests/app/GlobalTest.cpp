// The application object's user data and its small helpers.

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "game/GameGlobal.h"
#include "engine/Logger.h"
#include "engine/Product.h"
#include "engine/Qel.h"
#include "engine/Random.h"
#include "engine/Utilities.h"
#include "platform/FileSystem.h"
#include "support/TestFolder.h"

// The cases sit on both sides of each three-digit boundary, use separators other than a comma, and
// reach both int limits; the lowest int is written as -2147483647 - 1 because 2147483648 is not an
// int literal, and its expected text keeps the sign and every group.
TEST(Global, FormatThousandsGroupsFromTheRightAndKeepsTheSign) {
    struct Case {
        int value;
        const char16_t* separator;
        const char16_t* expected;
    } cases[] = {
        {0, u",", u"0"},
        {999, u",", u"999"},
        {1000, u",", u"1,000"},
        {1000, u" ", u"1 000"},
        {1234567, u",", u"1,234,567"},
        {-999, u",", u"-999"},
        {-1000, u",", u"-1,000"},
        {-123456, u".", u"-123.456"},
        {-1234567, u",", u"-1,234,567"},
        {2147483647, u",", u"2,147,483,647"},
        {-2147483647 - 1, u",", u"-2,147,483,648"},
    };
    // Streaming the value after the check names the failing case in the report.
    for (const Case& k : cases) EXPECT_EQ(formatThousands(k.value, k.separator), k.expected) << k.value;
}

TEST(Global, AngleDifferenceTakesTheShorterWay) {
    // The result is the second angle minus the first, brought into the short way round: 6.2 - 0.1
    // = 6.1 is more than pi, so 6.1 - 2pi gives about -0.1832.
    EXPECT_NEAR(angleDifference(0.1f, 6.2f), -0.1832f, 1e-3f);
    // Swapping the arguments gives -6.1, and adding 2pi gives about +0.1832, the same size with
    // the opposite sign.
    EXPECT_NEAR(angleDifference(6.2f, 0.1f), 0.1832f, 1e-3f);
    EXPECT_NEAR(angleDifference(0.5f, 1.5f), 1.0f, 1e-5f);
    // A difference already shorter than half a turn comes back unchanged, negative inputs
    // included.
    EXPECT_NEAR(angleDifference(-0.5f, 0.5f), 1.0f, 1e-5f);
    // Two angles exactly one float turn apart must give exactly zero, so this check uses EXPECT_EQ
    // rather than a tolerance.
    EXPECT_EQ(angleDifference(1.0f, 1.0f + 6.2831855f), 0.0f);
}

TEST(Global, RandomPrimaryColorIsNeverGreyOrBlack) {
    // Seeding the shared generator makes the 500 colours the same on every run.
    randomSeed = 12345;
    for (int i = 0; i < 500; ++i) {
        const uint32_t c = randomPrimaryColor();
        // The top byte is always 0xFF, whatever the colour.
        ASSERT_EQ(c >> 24, 0xFFu);
        int full = 0, partial = 0;
        // The three channels are read from bits 16, 8 and 0.
        for (int shift : {16, 8, 0}) {
            const uint32_t v = (c >> shift) & 0xFF;
            if (v == 0xFF) ++full;
            else {
                ++partial;
                // A channel that is not full must be 0, 32, 64, 96 or 128: a multiple of 32 no
                // higher than 128.
                ASSERT_EQ(v % 32, 0u);
                ASSERT_LE(v, 128u);
            }
        }
        // At least one full channel rules out black, and at least one partial channel means the
        // channels are never all equal, so never grey.
        ASSERT_GE(full, 1);
        ASSERT_GE(partial, 1);
    }
}

TEST(Global, RectEdgePointLeavesThroughTheRightEdge) {
    // The box is 200 wide and 100 high, centred on the origin, with y growing upward.
    const float rect[4] = {-100, 50, 100, -50};  // left, top, right, bottom
    struct Case {
        float angle, x, y;
    } cases[] = {
        {0.0f, 100, 0}, {1.5707964f, 0, 50}, {3.1415927f, -100, 0}, {-1.5707964f, 0, -50}, {0.7853982f, 50, 50}, {-2.9f, -100, -24.3f},
    };
    for (const Case& k : cases) {
        // The ray starts at the origin, and z is passed straight through to the result. At 0.785
        // rad (45 degrees) it meets the top edge at x = 50 before it could reach the right edge at
        // x = 100.
        const Vector3 p = rectEdgePoint(0, 0, 3, k.angle, rect);
        EXPECT_NEAR(p.x, k.x, 0.5f) << k.angle;
        EXPECT_NEAR(p.y, k.y, 0.5f) << k.angle;
        EXPECT_EQ(p.z, 3.0f);
    }
}

namespace {

// The files the program began to write, in order: every save first creates its temporary file.
std::vector<std::string> filesCreated;
// Only CREATE steps are recorded, and returning 0 lets every step go ahead as normal.
int noteCreated(const std::string& path, platform::FileStep step) {
    if (step == platform::FileStep::CREATE) filesCreated.push_back(path);
    return 0;
}
// The same in a folder where nothing can be created.
int refuseCreating(const std::string& path, platform::FileStep step) {
    // Every step except CREATE passes. CREATE is recorded and then fails with EROFS, so a save
    // stops before it has a temporary file.
    if (step != platform::FileStep::CREATE) return 0;
    filesCreated.push_back(path);
    return EROFS;
}

size_t countOf(const std::string& text, const std::string& needle) {
    size_t n = 0;
    // Each search restarts one character past the last hit, so overlapping matches are each
    // counted.
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(Global, DeletingTheApplicationSavesProfilesAndSettings) {
    // File names are appended straight to this string in the checks below.
    const std::string folder = wideToUtf8(getUserDataFolder());
    auto* g = new GameGlobal();
    EXPECT_EQ(game, g);
    EXPECT_EQ(g->lastHighScoreRow, -1);
    g->profileManager.addProfile(u"Ann");
    filesCreated.clear();
    // The hook goes in only after the profile is added, so only files created during the delete
    // are seen.
    platform::setFileFaultHook(noteCreated);
    delete g;
    // The hook is removed before the next GameGlobal is built, so later file steps do not touch
    // filesCreated.
    platform::setFileFaultHook(nullptr);
    EXPECT_EQ(game, nullptr);
    // One save of each, the profiles first.
    EXPECT_EQ(filesCreated, (std::vector<std::string>{folder + "VeskDiruzuri.pro.tmp", folder + "VeskDiruzuri.hst.tmp"}));
    // Each save creates its .tmp file first, and the real file exists once the delete returns.
    EXPECT_TRUE(fileExists(utf8ToWide(folder + "VeskDiruzuri.pro")));
    EXPECT_TRUE(fileExists(utf8ToWide(folder + "VeskDiruzuri.hst")));

    // The next start reads them back.
    GameGlobal again;
    // A second application built after the first was deleted finds the profile that was saved at
    // the end.
    EXPECT_EQ(again.profileManager.getProfileName(0), u"Ann");
}

// In a folder that takes no file, each save at the end is tried once and its failure logged once.
TEST(Global, AtTheEndAFailingSaveIsTriedAndReportedOnce) {
    const std::string folder = wideToUtf8(getUserDataFolder());
    auto* engine = new Qel();  // for the log
    auto* g = new GameGlobal();
    g->profileManager.addProfile(u"Ann");
    filesCreated.clear();
    platform::setFileFaultHook(refuseCreating);
    // Stderr is captured only around the delete, so err holds only the end-of-run reports.
    testing::internal::CaptureStderr();
    delete g;
    const std::string err = testing::internal::GetCapturedStderr();
    platform::setFileFaultHook(nullptr);
    EXPECT_EQ(filesCreated, (std::vector<std::string>{folder + "VeskDiruzuri.pro.tmp", folder + "VeskDiruzuri.hst.tmp"}));
    const std::string log = readFileBytes(wideToUtf8(Logger::getLogFilePath()));
    for (const char* name : {"VeskDiruzuri.pro", "VeskDiruzuri.hst"}) {
        // Only the text up to the opening bracket is matched, because what follows it is not fixed
        // here.
        const std::string line = "Could not save '" + folder + name + "' (";
        // Exactly one line in both the log and stderr shows the save was not retried and not
        // reported twice.
        EXPECT_EQ(countOf(log, line), 1u) << log;
        EXPECT_EQ(countOf(err, line), 1u) << err;
    }
    delete engine;
    // Because creation was refused, no profile file reached the folder.
    EXPECT_FALSE(fileExists(utf8ToWide(folder + "VeskDiruzuri.pro")));
}

TEST(Global, CrashFilesAreLookedForOnDisk) {
    // This needs the crash files to be absent when the test starts.
    EXPECT_FALSE(crashFilesExist());
    writeFileBytes(wideToUtf8(getCrashDumpPath()), "dump");
    EXPECT_TRUE(crashFilesExist());
    // With the dump removed, the log file alone still makes the check true, so either file is
    // enough.
    std::remove(wideToUtf8(getCrashDumpPath()).c_str());
    writeFileBytes(wideToUtf8(getCrashLogPath()), "log");
    EXPECT_TRUE(crashFilesExist());
}

TEST(Global, VolumeSettingsBecomeGlobalVolumes) {
    struct Case {
        int setting, volume;
    } cases[] = {{24, 10000}, {15, 6250}, {1, 416}, {0, 0}};
    // The volume is setting × 10000 / 24, rounded down: 15 gives 6250, and 1 gives 416 (from
    // 416.67).
    for (const Case& k : cases) EXPECT_EQ(Global::globalVolume(k.setting), k.volume) << k.setting;
}

namespace {
std::map<uint32_t, uint32_t> volumesGiven;
// A map keeps only the last value for each option, so the order of the calls does not matter.
void noteVolume(uint32_t option, uint32_t value) { volumesGiven[option] = value; }
}  // namespace

// Sounds play at the sound volume, music (streamed or not) at the music volume, and muting
// silences all three whatever the volumes.
TEST(Global, SettingsGiveEachGlobalVolumeOfTheAudioLibrary) {
    struct Case {
        int soundVolume, musicVolume;
        bool bMute;
        uint32_t sample, stream, music;
    } cases[] = {
        {24, 15, false, 10000, 6250, 6250},
        {6, 24, false, 2500, 10000, 10000},
        {0, 12, false, 0, 5000, 5000},
        {24, 24, true, 0, 0, 0},
        {1, 15, true, 0, 0, 0},
    };
    GameGlobal application;
    // The hook receives every global volume the application hands to the audio library.
    Global::globalVolumeWatch = noteVolume;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.soundVolume << " " << c.musicVolume << (c.bMute ? " muted" : ""));
        application.gameConfiguration.soundVolume = c.soundVolume;
        application.gameConfiguration.musicVolume = c.musicVolume;
        application.gameConfiguration.bMuteAudio = c.bMute ? 1 : 0;
        volumesGiven.clear();
        // Example: sound 6 and music 24, unmuted, give samples 6 × 10000 / 24 = 2500 and give
        // streams and music 10000.
        application.applyAudioSettings(-1, -1);
        // The library's options: 4 samples, 5 streams, 6 music.
        EXPECT_EQ(volumesGiven, (std::map<uint32_t, uint32_t>{{4, c.sample}, {5, c.stream}, {6, c.music}}));
    }
    // The hook is cleared so later tests do not write into this file's map.
    Global::globalVolumeWatch = nullptr;
}

TEST(Global, AFreshStartWritesDefaultsThatTheNextStartReadsUnchanged) {
    std::vector<uint8_t> settings(sizeof(GameConfigurationRecord)), profiles(sizeof(ProfileManager));
    {
        GameGlobal first;
        // Casting to GameConfigurationRecord copies only that record's bytes out of
        // gameConfiguration.
        std::memcpy(settings.data(), static_cast<GameConfigurationRecord*>(&first.gameConfiguration), settings.size());
        std::memcpy(profiles.data(), &first.profileManager, profiles.size());
    }
    // The first application was destroyed at the closing brace above, which wrote its defaults for
    // this one to read.
    GameGlobal second;
    // The comparison is byte for byte over the whole record, padding included.
    EXPECT_EQ(std::memcmp(settings.data(), static_cast<GameConfigurationRecord*>(&second.gameConfiguration), settings.size()), 0);
    EXPECT_EQ(std::memcmp(profiles.data(), &second.profileManager, profiles.size()), 0);
}

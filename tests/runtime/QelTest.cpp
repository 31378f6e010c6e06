/*
 * Tests of the engine's settings file, its start-up and teardown log, the leak report and the
 * screenshot names, each on a QelRuntime engine from the shared fixture. A test writes or removes
 * the settings file, calls start() to build the engine, reads its members, then calls stop() and
 * checks what the teardown saved and logged. Settings written at teardown outlive the engine, so
 * the fixture deletes the file after each test.
 */
#include "engine/Qel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "engine/EngineFixture.h"
#include "engine/FileManager.h"
#include "engine/MemoryIniFile.h"
#include "engine/TimeKeeper.h"
#include "engine/Utilities.h"
#include "media/QelAudio.h"
#include "runtime/QelRuntime.h"

namespace {

class QelTest : public EngineTestOn<QelRuntime> {
protected:
    // The settings these tests write (an unlocked debug level among them) are not left to the
    // later tests of the process.
    void TearDown() override {
        // The base teardown runs first, so the file is removed after whatever that teardown does
        // with it.
        EngineTestOn<QelRuntime>::TearDown();
        std::remove(wideToUtf8(Qel::getConfigFilePath()).c_str());
    }
};

TEST_F(QelTest, MissingSettingsAreWrittenWithTheirDefaultsAndTheDebugLevelStaysLocked) {
    // With no matching debugCode the level in use is held at 0 and debug stays locked, yet the 7
    // in the file is written back unchanged, as the check after stop() shows.
    writeConfig("[Qel]\r\ndebugLevel=7\r\n");
    start();
    EXPECT_EQ(qel->debugLevel, 0);
    EXPECT_TRUE(qel->bDebugLocked);
    EXPECT_EQ(qel->defaultLanguage, -2);
    EXPECT_FALSE(qel->bTickWhilePaused);
    EXPECT_TRUE(qel->bEnableDelayedLoad);
    stop();
    // A fresh reader over the file shows exactly what the teardown saved, not what the engine
    // holds in memory.
    MemoryIniFile saved(Qel::getConfigFilePath());
    EXPECT_EQ(saved.getString(u"Qel", u"warning"), u"Do NOT modify this file unless you are explicitly instructed to do so!");
    EXPECT_EQ(saved.getInt(u"Qel", u"debugLevel"), 7);
    EXPECT_EQ(saved.getInt(u"Qel", u"debugCode"), 1);
    EXPECT_EQ(saved.getInt(u"Qel", u"defaultLanguage"), -2);
    EXPECT_EQ(saved.getString(u"Qel", u"bTickWhilePaused"), u"No");
    EXPECT_EQ(saved.getString(u"Qel", u"bEnableDelayedLoad"), u"Yes");
}

// A ".cfg" that is no settings text is kept aside like the other user files; the settings start
// from their defaults and are written afresh, without the garbage.
TEST_F(QelTest, DamagedSettingsAreKeptAsideNotRewrittenAsSections) {
    // A copy left by an earlier run would make the byte comparison below fail, so any old one is
    // removed first.
    std::remove((wideToUtf8(Qel::getConfigFilePath()) + ".bad").c_str());
    // The explicit length of 16 keeps the embedded NUL bytes, where the const char* constructor
    // would stop. The [Qel] section that follows them must not be taken either.
    const std::string garbage = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + "\n[Qel]\ndebugLevel=3\nstray words\n";
    writeConfig(garbage);
    start();
    EXPECT_EQ(qel->defaultLanguage, -2);
    stop();
    const std::string path = wideToUtf8(Qel::getConfigFilePath());
    EXPECT_EQ(readFileBytes(path + ".bad"), garbage);
    MemoryIniFile saved(Qel::getConfigFilePath());
    // An empty damage report means the rewritten file parses as clean settings text.
    EXPECT_TRUE(saved.damage.empty()) << wideToUtf8(saved.damage);
    EXPECT_EQ(saved.getInt(u"Qel", u"debugLevel"), 0) << "nothing of the damaged file is taken";
    EXPECT_EQ(configText().find("PNG"), std::string::npos) << configText();
    EXPECT_EQ(configText().find("stray words"), std::string::npos) << configText();
    EXPECT_NE(logText().find("Qel::Qel(): '" + path + "' is damaged or not ours (character 0 is not text (U+FFFD)); kept as '" + path + ".bad'"),
              std::string::npos)
        << logText();
}

// A settings file grown past any real one (here by a key repeated over and over) is neither read
// into memory nor written back: it is kept aside and the settings start from their defaults.
TEST_F(QelTest, OversizedSettingsAreKeptAsideUnread) {
    std::remove((wideToUtf8(Qel::getConfigFilePath()) + ".bad").c_str());
    // The file opens with a UTF-8 byte order mark and sets a non-default language, so a file that
    // was read can be told apart from one that was skipped.
    std::string text = "\xEF\xBB\xBF[Qel]\r\ndefaultLanguage=1\r\n";
    const std::string filler = "[Filler]\r\nkey=value\r\n";
    while (text.size() + filler.size() <= Qel::MAX_SETTINGS_BYTES) text += filler;
    writeConfig(text);
    start();
    EXPECT_EQ(qel->defaultLanguage, 1) << "a file up to the bound is read";
    stop();
    text += filler;
    writeConfig(text);
    start();
    EXPECT_EQ(qel->defaultLanguage, -2);
    stop();
    const std::string path = wideToUtf8(Qel::getConfigFilePath());
    EXPECT_EQ(readFileBytes(path + ".bad"), text);
    // A file under 1000 bytes shows that the filler sections were not copied into the new one.
    EXPECT_LT(configText().size(), 1000u) << "written afresh from the defaults";
    EXPECT_NE(logText().find("'" + path + "' is damaged or not ours (larger than 1048576 bytes); kept as '" + path + ".bad'"),
              std::string::npos)
        << logText();
}

// Settings that exist but cannot be read are not replaced by defaults at teardown.
TEST_F(QelTest, UnreadableSettingsAreLeftAsTheyAre) {
    const std::string path = wideToUtf8(Qel::getConfigFilePath());
    std::remove(path.c_str());
    // A named pipe stands where the settings file should be: the path exists but is no regular
    // file.
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    start();
    EXPECT_EQ(qel->defaultLanguage, -2);
    stop();
    EXPECT_TRUE(std::filesystem::is_fifo(path));
    const std::string log = logText();
    EXPECT_NE(log.find("Qel::Qel(): '" + path + "' cannot be read (it is a named pipe, not a regular file); using default settings"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Qel::saveSettings(): '" + path + "' is not saved: it could not be read at start"), std::string::npos) << log;
    std::remove(path.c_str());
    // The read failure also blocked saving to this path, as the log line above shows; allowWriting
    // lifts that so later tests in the process can save settings there again.
    FileManager::allowWriting(Qel::getConfigFilePath());
}

TEST_F(QelTest, EditionSettingsAreReadFromTheStaticFile) {
    start();
    qel->pFileManager->bForceDisk = true;  // settings files lie on disk
    // The edition file is read on its own from disk and compared field by field with what the
    // engine took from it.
    MemoryIniFile edition(Qel::getStaticConfigFilePath());
    EXPECT_EQ(qel->hq2x, edition.getInt(u"Graphics", u"hq2x"));
    EXPECT_EQ(qel->ditherDepth, edition.getInt(u"Graphics", u"ditherDepth"));
    EXPECT_EQ(qel->singleLanguage, edition.getInt(u"Language", u"singleLanguage"));
    EXPECT_EQ(qel->bHoliday, edition.getBool(u"Edition", u"bHoliday"));
    EXPECT_EQ(qel->languageMask, edition.getString(u"Language", u"languageMask"));
}

TEST_F(QelTest, DefaultLanguageIsSavedAtTeardown) {
    start();
    qel->defaultLanguage = -1;
    // The value set here only survives because stop() saves it and the next start() reads it back.
    stop();
    start();
    EXPECT_EQ(qel->defaultLanguage, -1);
}

TEST_F(QelTest, OutputRateChosenByTheApplicationIsUsedAtTheNextStart) {
    start();
    ASSERT_NE(qel->pQelAudio, nullptr);
    qel->pQelAudio->frequency = 44100;
    // Saved with the engine's settings (as the main menu saves the user data), not only once the
    // audio service is gone.
    qel->saveSettings();
    EXPECT_NE(configText().find("frequency=44100"), std::string::npos);
    stop();
    start();
    // The second start reads the saved rate, and the audio service is created at that rate.
    EXPECT_EQ(qel->pQelAudio->frequency, 44100);
    EXPECT_NE(logText().find("Creating audio: 44100 Hz."), std::string::npos);
}

TEST_F(QelTest, LogShowsConstructionAndTheFourteenTeardownSteps) {
    start();
    EXPECT_EQ(qel, engine);
    stop();
    EXPECT_EQ(qel, nullptr);
    const std::string log = logText();
    size_t at = findAfter(log, "Application: ");
    at = findAfter(log, "Version: QelUDX9 build ", at);
    at = findAfter(log, "Qel::dumpSystemInfo(): Operating system version : ", at);
    at = findAfter(log, "Qel::dumpSystemInfo(): Process tree:", at);
    at = findAfter(log, "ErrorManager::ErrorManager(): Starting...", at);
    at = findAfter(log, "TimeKeeper::TimeKeeper(): Started.", at);
    at = findAfter(log, "HQ2X: ", at);
    at = findAfter(log, "Qel::Qel(): Started.", at);
    at = findAfter(log, "Qel::~Qel(): Initiating shutdown...", at);
    // Each search starts where the last match ended, so steps 1 to 14 must appear in this order,
    // after the shutdown line.
    for (int step = 1; step <= 14; ++step) at = findAfter(log, "Qel::~Qel(): " + std::to_string(step) + "...", at);
    at = findAfter(log, "Qel::~Qel(): Done. Clean exit.", at);
    EXPECT_NE(at, std::string::npos) << log;
    // No frame was ticked, so no frame-count line is written, and with nothing left allocated no
    // leak report appears.
    EXPECT_EQ(log.find("Rendered "), std::string::npos);
    EXPECT_EQ(log.find("Objects still allocated"), std::string::npos);
}

TEST_F(QelTest, FrameCountAndAverageAreLoggedAfterTickedFrames) {
    start();
    qelRuntime()->frame(nullptr);
    qelRuntime()->frame(nullptr);
    stop();
    // The two ticked frames give the count of 2 in the teardown summary.
    EXPECT_NE(logText().find("Qel::~Qel(): Rendered 2 frames, avg="), std::string::npos);
}

TEST_F(QelTest, UnlockedDebugShowsTheOverlayLevelAndReportsLeaks) {
    // This debugCode unlocks debug, so the level of 7 is kept, unlike in the first test.
    writeConfig("[Qel]\r\ndebugLevel=7\r\ndebugCode=27674\r\n");
    start();
    EXPECT_FALSE(qel->bDebugLocked);
    EXPECT_EQ(qel->debugLevel, 7);
    BasicLink freedOwner;  // stands for an owner that is no longer a live object
    auto* orphan = new QelBase();
    freedOwner.addChild(orphan);
    auto* parent = new QelBase();
    auto* child = new QelBase();
    parent->addChild(child);
    stop();
    const std::string log = logText();
    // Three objects remain: the orphan, listed with its owner as freed because that owner is no
    // QelBase; the parent, with no parent; and the child, whose parent is shown as entry [1].
    EXPECT_NE(log.find("Objects still allocated (memory leaks?): 3"), std::string::npos);
    EXPECT_NE(log.find("       0. QelBase\t\t\t(uid=-1 parent=***FREED***)"), std::string::npos) << log;
    EXPECT_NE(log.find("       1. QelBase\t\t\t(uid=-1 --)"), std::string::npos);
    EXPECT_NE(log.find("       2. QelBase\t\t\t(uid=-1 parent=[1])"), std::string::npos);
    // The test frees these itself after the report has been checked.
    freedOwner.removeChild(orphan);
    delete orphan;
    delete parent;
}

TEST_F(QelTest, ScreenshotIsNamedByProductTimeStampAndGameTime) {
    start();
    clock.advance(12.3456);
    const double game = qel->pTimeKeeper->getTime();
    const std::string path = wideToUtf8(qelRuntime()->getScreenshotPath(true));
    const std::string folder = wideToUtf8(getUserDataFolder());
    // The product prefix is 12 letters and a space, 13 characters in all, which is where the time
    // stamp below starts.
    ASSERT_EQ(path.rfind(folder + "VeskDiruzuri ", 0), 0u) << path;
    // "YYYY-MM-DD HH.MM.SS" after the product name.
    const std::string stamp = path.substr(folder.size() + 13, 19);
    // In "YYYY-MM-DD HH.MM.SS", index 4 is the first dash, 10 the space and 13 the first dot.
    EXPECT_EQ(stamp[4], '-');
    EXPECT_EQ(stamp[10], ' ');
    EXPECT_EQ(stamp[13], '.');
    char expectedTail[64];
    // With a game time of 12.3456 the expected tail is " 12.346.tga", since the game time is
    // rounded to three decimals.
    std::snprintf(expectedTail, sizeof(expectedTail), " %.3f.tga", game);
    EXPECT_EQ(path.substr(folder.size() + 13 + 19), expectedTail);
    // The extension is cut using the first path's length, so this check relies on the bmp path
    // differing from it only in the extension.
    EXPECT_EQ(wideToUtf8(qelRuntime()->getScreenshotPath(false)).substr(path.size() - 3), "bmp");
}

}  // namespace

// The engine object's two settings files as the player and the edition leave them: numbers the
// engine cannot use, an edition file too large to be one or no file at all, and a language mask
// that names no language.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "engine/EngineFixture.h"
#include "engine/MemoryIniFile.h"
#include "engine/Utilities.h"
#include "platform/FileSystem.h"
#include "support/ChildChecks.h"
#include "support/FolderTrouble.h"

namespace {

using Values = std::map<std::string, std::string>;

// The edition's settings as the build writes them, with some values replaced.
std::string editionText(const Values& replaced = {}) {
    Values v = {{"singleLanguage", "-1"}, {"languageMask", ""}, {"bHoliday", "No"}, {"ditherDepth", "0"}, {"hq2x", "1"}};
    for (const auto& [key, value] : replaced) v[key] = value;
    return "\xEF\xBB\xBF[Language]\r\nsingleLanguage=" + v["singleLanguage"] + "\r\nlanguageMask=" + v["languageMask"] +
           "\r\n\r\n[Edition]\r\nbHoliday=" + v["bHoliday"] + "\r\n\r\n[Graphics]\r\nditherDepth=" + v["ditherDepth"] +
           "\r\nhq2x=" + v["hq2x"] + "\r\n\r\n";
}

std::string playerText(const Values& values) {
    std::string text = "\xEF\xBB\xBF[Qel]\r\n";
    for (const auto& [key, value] : values) text += key + "=" + value + "\r\n";
    return text;
}

class EngineSettingsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Qel::staticConfigFolder = utf8ToWide(edition.path + "/");
        writeEdition(editionText());
    }
    void TearDown() override {
        EngineTest::TearDown();
        Qel::staticConfigFolder.clear();
    }
    void writeEdition(const std::string& text) { writeFileBytes(wideToUtf8(Qel::getStaticConfigFilePath()), text); }

    TestFolder edition{"vesk-edition"};
};

// What the engine makes of each setting when its value cannot be used: the field's value, and
// the text the player's file holds afterwards (none for the edition's file, which is never written).
struct Expected {
    const char* key;
    bool edition;
    int (*field)(const Qel& e);
    int value;
    const char* saved;
};

const Expected expected[] = {
    {"debugLevel", false, [](const Qel& e) { return e.debugLevel; }, 0, "0"},
    {"debugCode", false, [](const Qel& e) { return int(e.bDebugLocked); }, 1, "1"},  // stays locked
    {"defaultLanguage", false, [](const Qel& e) { return e.defaultLanguage; }, -2, "-2"},
    {"singleLanguage", true, [](const Qel& e) { return e.singleLanguage; }, -1, nullptr},
    {"ditherDepth", true, [](const Qel& e) { return e.ditherDepth; }, 0, nullptr},
    {"hq2x", true, [](const Qel& e) { return e.hq2x; }, 1, nullptr},
    {"languageMask", true, [](const Qel& e) { return int(e.languageMask.size()); }, 0, nullptr},  // every language
};

// An engine object whose floors above offer 'count' languages, as the game's offer five.
struct EngineWithLanguages : Qel {
    explicit EngineWithLanguages(int count) : Qel(nullptr, nullptr, services(count)) {}
    static Services services(int count) {
        Services s;
        s.languageCount = count;
        return s;
    }
};

// Starts the engine twice (as a restart does) on the files, with the given settings' values, and
// checks that each of them took its default, was said once on standard error, and is not in the
// player's file afterwards. The engine knows of 'languages' languages (0: none joins it).
void unusableValuesScenario(const Values& values, int languages = 0) {
    Values player, editionValues;
    for (const Expected& e : expected) {
        if (!values.count(e.key)) continue;
        (e.edition ? editionValues : player)[e.key] = values.at(e.key);
    }
    writeFileBytes(wideToUtf8(Qel::getStaticConfigFilePath()), editionText(editionValues));
    writeFileBytes(wideToUtf8(Qel::getConfigFilePath()), playerText(player));
    ChildStderr capture;
    for (int start = 0; start < 2; ++start) {
        Qel* engine = languages > 0 ? new EngineWithLanguages(languages) : new Qel();
        for (const Expected& e : expected)
            if (values.count(e.key)) CHILD_EXPECT(e.field(*engine) == e.value);
        delete engine;
    }
    const std::string err = capture.take();
    const std::string saved = readFileBytes(wideToUtf8(Qel::getConfigFilePath()));
    for (const Expected& e : expected) {
        if (!values.count(e.key)) continue;
        const std::string path = wideToUtf8(e.edition ? Qel::getStaticConfigFilePath() : Qel::getConfigFilePath());
        const std::string said = "'" + path + "': " + e.key + "=" + values.at(e.key) + " in section [";
        if (countOf(err, said) != 1) std::fprintf(stderr, "said %d times: %s\n", int(countOf(err, said)), said.c_str());
        CHILD_EXPECT(countOf(err, said) == 1);
        if (e.saved) CHILD_EXPECT(saved.find(std::string("\r\n") + e.key + "=" + e.saved + "\r\n") != std::string::npos);
    }
    finishChild(err);
}

// A number that is no number, or one its use cannot take, in either settings file: "nan" as the
// texel alignment once blanked the screen for good, as the file kept it. Each setting gets its
// default instead, standard error says so once, and the player's file gets the default back.
TEST_F(EngineSettingsTest, UnusableNumbersGetTheirDefaultsOnceAndAreNotWrittenBack) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child goes on from here, with the edition made above
    const char* numeric[] = {"debugLevel", "debugCode", "defaultLanguage", "singleLanguage", "ditherDepth", "hq2x"};
    std::vector<Values> cases;
    // Text that is no 32-bit whole number, in every numeric setting at once.
    for (const char* bad : {"nan", "inf", "-inf", "1e39", "99999999999", "-99999999999", "0x6c1a", "12abc", "", "2.5"}) {
        Values v;
        for (const char* key : numeric) v[key] = bad;
        cases.push_back(v);
    }
    // Numbers outside what the edition's settings can take.
    cases.push_back({{"hq2x", "3"}, {"ditherDepth", "33"}});
    cases.push_back({{"hq2x", "0"}, {"ditherDepth", "-1"}});
    cases.push_back({{"hq2x", "-2147483648"}});
    for (const Values& v : cases) {
        SCOPED_TRACE(playerText(v));
        EXPECT_EXIT(unusableValuesScenario(v), testing::ExitedWithCode(0), "");
    }
    // Values it can use are kept, blanks and a plus sign included, without a word.
    writeEdition(editionText({{"singleLanguage", " 3 "}, {"ditherDepth", "+15"}, {"hq2x", "2"}, {"languageMask", "00101"}}));
    writeConfig(playerText({{"debugLevel", "-1"}, {"debugCode", "27674"}, {"defaultLanguage", "7"}}));
    start();
    EXPECT_EQ(engine->singleLanguage, 3);
    EXPECT_EQ(engine->ditherDepth, 15);
    EXPECT_EQ(engine->hq2x, 2);
    EXPECT_EQ(engine->languageMask, u"00101");
    EXPECT_FALSE(engine->bDebugLocked);
    EXPECT_EQ(engine->debugLevel, -1);
    EXPECT_EQ(engine->defaultLanguage, 7);
    EXPECT_EQ(logText().find(" in section ["), std::string::npos) << logText();
}

// With the debug features unlocked, the debug overlay's bits default to 0 whether the key is
// missing or holds no number the engine can use, and the file holds 0 afterwards. (Unlocking is
// what lets the bits show: locked, they are 0 whatever the file says.)
TEST_F(EngineSettingsTest, DebugLevelDefaultsToNothingShownWhenMissingOrUnusable) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child goes on from here, with the edition made above
    for (const char* level : {static_cast<const char*>(nullptr), "nan", "", "1e39", "0x4"}) {
        SCOPED_TRACE(level ? level : "(missing)");
        Values values = {{"debugCode", std::to_string(Qel::DEBUG_UNLOCK_CODE)}};
        if (level) values["debugLevel"] = level;
        writeConfig(playerText(values));
        EXPECT_EXIT(
            {
                ChildStderr capture;  // a refused value is said once per run: keep it to the child
                Qel* engine = new Qel();
                CHILD_EXPECT(!engine->bDebugLocked);
                CHILD_EXPECT(engine->debugLevel == 0);
                delete engine;
                CHILD_EXPECT(configText().find("\r\ndebugLevel=0\r\n") != std::string::npos);
                finishChild(capture.take());
            },
            testing::ExitedWithCode(0), "");
    }
}

// A language mask that makes no language available ("00000") left the language screen without a
// flag, and so without a way on. Of a fatal error naming the key and every language, the player is
// better served by every language: the game starts and can be played, while standard error names
// the key for whoever made the edition.
// A "1" only past the languages that exist ("000001" of five) makes none available as surely.
TEST_F(EngineSettingsTest, AMaskThatMakesNoLanguageAvailableOffersEveryLanguage) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child goes on from here, with the edition made above
    const struct {
        const char* mask;
        int languages;
    } cases[] = {{"00000", 0}, {"0", 0}, {"no", 0}, {"00000", 5}, {"0", 5}, {"no", 5},
                 {"000001", 5}, {"00000111", 5}, {"0000 1", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " of " + std::to_string(c.languages));
        EXPECT_EXIT(unusableValuesScenario({{"languageMask", c.mask}}, c.languages), testing::ExitedWithCode(0), "");
    }
    // A mask that makes one of the languages available is kept as it is, past their number too.
    for (const char* mask : {"00001", "000011", "1", "01x"}) {
        SCOPED_TRACE(mask);
        writeEdition(editionText({{"languageMask", mask}}));
        {
            EngineWithLanguages engine(5);
            EXPECT_EQ(wideToUtf8(engine.languageMask), mask);
        }
        EXPECT_EQ(logText().find(" in section ["), std::string::npos) << logText();
    }
}

// The edition's settings are bounded like the player's: a file far larger than any settings text
// (a single line of megabytes once took several times its size in memory) is not read, and the
// program cannot start without it.
TEST_F(EngineSettingsTest, AnOversizedEditionFileIsFatalAndNamed) {
    std::string text = editionText();
    text += "[Filler]\r\nline=" + std::string(Qel::MAX_SETTINGS_BYTES - text.size() - 17, 'x') + "\r\n";
    ASSERT_EQ(text.size(), Qel::MAX_SETTINGS_BYTES);
    writeEdition(text);
    start();  // up to the bound it is read
    EXPECT_EQ(engine->hq2x, 1);
    stop();
    writeEdition(text + "x");
    EXPECT_EXIT(start(), testing::ExitedWithCode(255), "'[^']*/VeskDiruzuri\\.cfg\\.static' is larger than 1048576 bytes");
    // One that cannot be read is named too, with the system's reason (no longer as a missing key).
    writeEdition(editionText());
    EXPECT_EXIT(
        {
            platform::setFileFaultHook([](const std::string& path, platform::FileStep step) {
                return step == platform::FileStep::READ && path.ends_with(".cfg.static") ? EIO : 0;
            });
            start();
        },
        testing::ExitedWithCode(255), "'[^']*/VeskDiruzuri\\.cfg\\.static' cannot be read \\(Input/output error\\)");
}

// Something in the edition file's place that is no file to read (a folder, a named pipe, a link to
// a device or to nothing, a file it may not read) was reported as "Could not find file", sending
// whoever installed the game looking for a file that is there. The fatal report names the file and
// says what is there or why it cannot be read; a named pipe is not waited on.
TEST_F(EngineSettingsTest, AnEditionFileThatCannotBeReadIsFatalAndSaysWhatItIs) {
    namespace fs = std::filesystem;
    const std::string tree = edition.path;
    // Each is made in the child that starts the engine.
    const struct {
        const char* what;
        std::function<void(const std::string& path)> make;
        const char* said;  // after the file's name; null: the file is missing
    } cases[] = {
        {"nothing", [](const std::string&) {}, nullptr},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, "it is a folder, not a regular file"},
        {"a named pipe", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, "it is a named pipe, not a regular file"},
        {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "it is a device, not a regular file"},
        {"a link to /dev/null", [](const std::string& p) { fs::create_symlink("/dev/null", p); }, "it is a device, not a regular file"},
        {"a link to a folder", [](const std::string& p) { fs::create_symlink("/", p); }, "it is a folder, not a regular file"},
        {"a link to nothing", [](const std::string& p) { fs::create_symlink(p + ".gone", p); }, "it is a symbolic link to nothing"},
        {"a file it may not read",
         [&tree](const std::string& p) {
             writeFileBytes(p, editionText());
             std::fprintf(stderr, "unreadable by %s\n", makeFileUnreadable(p, tree).c_str());
         },
         "Permission denied"},
    };
    const std::string path = wideToUtf8(Qel::getStaticConfigFilePath());
    const std::string name = "'[^']*/VeskDiruzuri\\.cfg\\.static'";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path);
        EXPECT_EXIT(
            {
                c.make(path);
                start();
            },
            testing::ExitedWithCode(255), c.said ? name + " cannot be read \\(" + c.said + "\\)\\." : "Could not find file " + name + "\\.");
        fs::remove_all(path);
    }
}

}  // namespace

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/FileManager.h"
#include "engine/Logger.h"
#include "engine/Product.h"
#include "engine/Utilities.h"
#include "platform/System.h"
#include "support/ChildChecks.h"
#include "support/FolderTrouble.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFolder.h"

namespace {

TEST(Utilities, VersionLineAndNames) {
    EXPECT_EQ(u"VeskDiruzuri v1.47.o 32bit ", getVersionLine());
    EXPECT_EQ(u"VeskDiruzuri", getProductName());
    EXPECT_EQ(u"WIN", getPlatformName());
}

TEST(Utilities, UserDataFolderIsBuiltAndCreatedUnderTheOverride) {
    TestFolder home("vesk-home");
    ScopedEnvironment environment;
    environment.set("VESK_DATA_HOME", home.path + "/deep/er");
    const WString folder = getUserDataFolder();
    EXPECT_EQ(utf8ToWide(home.path) + u"/deep/er/Morvane studios/VeskDiruzuri/1.47/", folder);
    struct stat st {};
    ASSERT_EQ(0, stat(wideToUtf8(folder).c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(0u, st.st_mode & S_IWOTH) << "the folder must not be world-writable";
    EXPECT_EQ(folder + u"crash.VeskDiruzuri.log", getCrashLogPath());
    EXPECT_EQ(folder + u"crash.VeskDiruzuri.mdmp", getCrashDumpPath());
    EXPECT_EQ(folder + u"crash.VeskDiruzuri.jpg", getCrashScreenshotPath());
}

// Without HOME and XDG_DATA_HOME the account's home folder from the password database is used; an
// account without one plays without saving, says so, and writes nothing into the current folder
// (or anywhere else that outlives the program). Each case runs in a child process of its own: the
// environment and the no-home folder last for the process.
std::string accountHome;
[[noreturn]] void userDataFolderWithoutHome(const std::string& home, const std::string& scratch, const std::string& expected) {
    unsetenv("VESK_DATA_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    setenv("TMPDIR", scratch.c_str(), 1);
    accountHome = home;
    platform::setAccountHomeHook([] { return accountHome; });
    if (chdir(scratch.c_str()) != 0) std::_Exit(2);
    const std::string folder = wideToUtf8(getUserDataFolder());
    const bool right = expected.empty() ? folder.starts_with(scratch + "/VeskDiruzuri-") : folder == expected;
    if (!right) std::fprintf(stderr, "wrong folder %s\n", folder.c_str());
    writeFileBytes(folder + "VeskDiruzuri.cfg", "[Qel]\r\n");
    std::fflush(nullptr);
    std::exit(right ? 0 : 1);
}

TEST(UtilitiesDeathTest, WithoutHomeTheAccountsHomeIsUsedOrNothingIsKept) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child goes on from here, with the folders made above
    TestFolder account("vesk-account"), scratch("vesk-cwd");
    EXPECT_EXIT(userDataFolderWithoutHome(account.path, scratch.path, account.path + "/.local/share/Morvane studios/VeskDiruzuri/1.47/"),
                testing::ExitedWithCode(0), "^$");
    EXPECT_EQ(readFileBytes(account.path + "/.local/share/Morvane studios/VeskDiruzuri/1.47/VeskDiruzuri.cfg"), "[Qel]\r\n");
    EXPECT_EXIT(userDataFolderWithoutHome("", scratch.path, ""), testing::ExitedWithCode(0),
                "^VeskDiruzuri: there is no home folder \\(HOME is not set and the account has none\\); playing without saving: nothing "
                "is kept after the program ends\\.\n$");
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path)) << "nothing in the current folder, nothing left behind";
}

TEST(Utilities, ExistingFolderKeepsItsRights) {
    TestFolder home("vesk-home");
    ScopedEnvironment environment;
    environment.set("VESK_DATA_HOME", home.path);
    const std::string maker = home.path + "/Morvane studios";
    mkdir(maker.c_str(), 0700);
    getUserDataFolder();
    struct stat st {};
    stat(maker.c_str(), &st);
    EXPECT_EQ(0700u, st.st_mode & 0777);
}

// A folder's name on Linux is bytes, UTF-8 or not. The folder that the environment names is the
// one used, byte for byte: what one run writes there (the profiles' signed file, the log and its
// crash copy) the next run finds there, and nothing lands in a sibling whose name is the bytes
// decoded and encoded again (a Latin-1 "\xE9" as U+FFFD, an overlong "\xC0\xAF" as "/").
// A relative VESK_DATA_HOME is not used, as a relative XDG_DATA_HOME is not: the run (started in
// the folder's parent) uses what it would use without it, makes nothing in the folder it was
// started in, and says so in one line on standard error.
[[noreturn]] void playerRun(const char* variable, const std::string& value, const char* relativeOverride,
                            const std::string& startFolder, bool writing) {
    for (const char* name : {"VESK_DATA_HOME", "XDG_DATA_HOME", "HOME"}) unsetenv(name);
    setenv(variable, value.c_str(), 1);
    if (relativeOverride) {
        if (chdir(startFolder.c_str()) != 0) std::_Exit(2);
        setenv("VESK_DATA_HOME", relativeOverride, 1);
    }
    const WString folder = getUserDataFolder();
    const char record[] = "level 7";
    char read[sizeof(record)] = {};
    if (writing) {
        CHILD_EXPECT(FileManager::saveSignedFile(folder, u"VeskDiruzuri.pro", u"key", record, sizeof(record)));
        writeFileBytes(wideToSystemPath(folder) + "VeskDiruzuri.pro.tmp", "left by a killed save");
        Logger log;
        log.log(u"Profiles in %s", folder);
        log.close();
    } else {
        FileManager::removeLeftoverTemporaryFiles(folder, [](WStringView name) { return name == u"VeskDiruzuri.pro"; });
        CHILD_EXPECT(FileManager::loadSignedFile(folder, u"VeskDiruzuri.pro", u"key", read, sizeof(read)));
        CHILD_EXPECT(std::string(read) == record);
    }
    std::fflush(nullptr);
    std::_Exit(childFailures());
}

TEST(UtilitiesDeathTest, TheUserFolderIsTheOneNamedByteForByte) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child goes on from here, with the folders made above
    struct Case {
        const char* what;
        const char* variable;
        std::string name;  // of a folder in an empty parent
        const char* below;  // where the game's folders lie in it
        const char* relativeOverride = nullptr;  // VESK_DATA_HOME as well, relative to the parent
        const char* said = "^$";  // on standard error
    } cases[] = {
        {"Latin-1 byte", "VESK_DATA_HOME", "jos\xE9", ""},
        {"overlong slash", "VESK_DATA_HOME", "a\xC0\xAF" "b", ""},
        {"lone continuation byte", "VESK_DATA_HOME", "x\x80y", ""},
        {"valid UTF-8", "VESK_DATA_HOME", "Jos\xC3\xA9 \xE2\x82\xAC", ""},
        {"four-byte sequence", "VESK_DATA_HOME", "train \xF0\x9F\x9A\x82", ""},
        {"Latin-1 byte in XDG_DATA_HOME", "XDG_DATA_HOME", "jos\xE9", ""},
        {"Latin-1 byte in HOME", "HOME", "jos\xE9", "/.local/share"},
        {"relative VESK_DATA_HOME, then HOME", "HOME", "home", "/.local/share", "relvesk",
         "^VeskDiruzuri: VESK_DATA_HOME \\('relvesk'\\) is not an absolute path; it is not used\\.\n$"},
        {"relative VESK_DATA_HOME, then XDG_DATA_HOME", "XDG_DATA_HOME", "xdg", "", "./relvesk",
         "^VeskDiruzuri: VESK_DATA_HOME \\('\\./relvesk'\\) is not an absolute path; it is not used\\.\n$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder parent("vesk-bytes");
        const std::string named = parent.path + "/" + c.name;
        ASSERT_EQ(0, mkdir(named.c_str(), 0755));
        EXPECT_EXIT(playerRun(c.variable, named, c.relativeOverride, parent.path, true), testing::ExitedWithCode(0), c.said);
        EXPECT_EXIT(playerRun(c.variable, named, c.relativeOverride, parent.path, false), testing::ExitedWithCode(0), c.said)
            << "the next run finds the profiles";

        const std::string folder = named + c.below + "/Morvane studios/VeskDiruzuri/1.47/";
        EXPECT_FALSE(readFileBytes(folder + "VeskDiruzuri.pro").empty());
        EXPECT_FALSE(std::filesystem::exists(folder + "VeskDiruzuri.pro.tmp"));
        const std::string log = readFileBytes(folder + "VeskDiruzuri.log");
        EXPECT_NE(log.find("Profiles in "), std::string::npos);
        EXPECT_EQ(log, readFileBytes(folder + "crash.VeskDiruzuri.log"));
        // What the log shows of the folder is text: a byte that is none is shown as U+FFFD.
        EXPECT_NE(log.find(wideToUtf8(systemPathToWide(folder))), std::string::npos) << log;
        int entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(parent.path)) {
            ++entries;
            EXPECT_EQ(entry.path().filename().string(), c.name) << "nothing beside the named folder";
        }
        EXPECT_EQ(entries, 1);
    }
}

// A user folder on a read-only file system, still empty: the game's folders cannot be made in it,
// and what standard error says names that, not the missing folder that follows from it.
[[noreturn]] void readOnlyEmptyFolderRun(const std::string& home) {
    setenv("VESK_DATA_HOME", home.c_str(), 1);
    const std::string how = makeFolderTrouble(home, FolderTrouble::READ_ONLY);
    ChildStderr capture;
    {
        Logger log;
        const char record[] = "level 7";
        CHILD_EXPECT(!FileManager::saveSignedFile(getUserDataFolder(), u"VeskDiruzuri.pro", u"key", record, sizeof(record)));
    }
    const std::string err = capture.take();
    CHILD_EXPECT(err.find("No such file or directory") == std::string::npos);
    CHILD_EXPECT(countOf(err, "Could not create the log file '" + home + "/Morvane studios/VeskDiruzuri/1.47/VeskDiruzuri.log'") == 1);
    std::fprintf(stderr, "%sread-only by %s\n", err.c_str(), how.c_str());
    std::fflush(nullptr);
    std::_Exit(childFailures());
}

TEST(UtilitiesDeathTest, AReadOnlyEmptyUserFolderIsNamedAsSuch) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child goes on from here, with the folders made above
    TestFolder home("vesk-readonly");
    EXPECT_EXIT(readOnlyEmptyFolderRun(home.path), testing::ExitedWithCode(0),
                "Could not save '[^']*/VeskDiruzuri\\.pro' \\([^)]*\\.tmp': (Read-only file system|Permission denied)\\)");
    EXPECT_TRUE(std::filesystem::is_empty(home.path));
}

TEST(Utilities, CommandLineParameterMatchesWholeArgumentsExactly) {
    commandLineArgs = {u"-Safe", u"-safe2", u"x"};
    EXPECT_FALSE(hasCommandLineParameter(u"-safe"));
    commandLineArgs.push_back(u"-safe");
    EXPECT_TRUE(hasCommandLineParameter(u"-safe"));
    commandLineArgs.clear();
}

TEST(Utilities, TimeStampIsUtc) {
    EXPECT_EQ(u"2012-12-24 18.05.09", formatTimeStamp(1356372309));
    EXPECT_EQ(u"1970-01-01 00.00.00", formatTimeStamp(0));
}

TEST(Utilities, CopyFileReplacesTheTarget) {
    TestFolder folder("vesk-copy");
    writeFileBytes(folder.file("a"), "new");
    writeFileBytes(folder.file("b"), "old and longer");
    EXPECT_TRUE(copyFile(folder.wfile("a"), folder.wfile("b")));
    EXPECT_EQ("new", readFileBytes(folder.file("b")));
    EXPECT_FALSE(copyFile(folder.wfile("missing"), folder.wfile("b")));
    EXPECT_EQ("new", readFileBytes(folder.file("b")));
    EXPECT_TRUE(fileExists(folder.wfile("a")));
    EXPECT_FALSE(fileExists(folder.wfile("missing")));
}

TEST(Utilities, ProgramFolderHoldsTheTestExecutable) {
    const WString folder = getProgramFolderPath();
    EXPECT_EQ(u'/', folder.back());
    EXPECT_EQ(folder, getDataArchiveFolder());
    EXPECT_TRUE(fileExists(folder + u"tests_engine"));
}

TEST(FixedText, CutsWholeUnitsToFitAndKeepsTheRestOfTheField) {
    char field[16];
    std::memset(field, 'x', sizeof(field));
    setFixedText16(field, u"1.47");
    EXPECT_STREQ("1.47", field);
    EXPECT_EQ('x', field[5]);

    char small[32];
    setFixedText32(small, WString(40, u'a'));
    EXPECT_EQ(31u, std::strlen(small));
    // A two-byte character that would straddle the limit is dropped whole.
    setFixedText32(small, WString(30, u'a') + u"\u00e9");
    EXPECT_EQ(30u, std::strlen(small));
    setFixedText32(small, WString(29, u'a') + u"\u00e9");
    EXPECT_EQ(31u, std::strlen(small));

    char big[256];
    setFixedText256(big, u"");
    EXPECT_STREQ("", big);
}

// Whether the bytes are well-formed UTF-8: no stray continuation byte, no encoded surrogate, no
// sequence cut short.
bool isWellFormedUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        if (n == 3 && b == 0xED && static_cast<unsigned char>(s[i + 1]) >= 0xA0) return false;
        i += n;
    }
    return true;
}

WString repeated(const WString& text, int times) {
    WString out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST(FixedText, ACharacterOfTwoUnitsIsKeptOrDroppedWhole) {
    const WString smile = u"\U0001F600";  // four bytes of UTF-8, two UTF-16 units
    struct Case {
        size_t fieldSize;
        WString text;
        WString kept;
    } cases[] = {
        {32, WString(27, u'a') + smile, WString(27, u'a') + smile},  // exactly 31 bytes
        {32, WString(28, u'a') + smile, WString(28, u'a')},          // its first half would fit
        {32, WString(29, u'a') + smile, WString(29, u'a')},
        {16, smile + smile + smile + smile, smile + smile + smile},
        {16, u"abcd" + smile + smile + smile, u"abcd" + smile + smile},
        {8, u"\u00e9" + smile + smile, u"\u00e9" + smile},
        {256, u"ab" + repeated(smile, 64), u"ab" + repeated(smile, 63)},  // 258 bytes, then 254
    };
    for (const Case& c : cases) {
        char field[256];
        std::memset(field, 'x', sizeof(field));
        setFixedText(field, c.fieldSize, c.text);
        const std::string stored(field);
        SCOPED_TRACE(stored);
        EXPECT_LT(stored.size(), c.fieldSize);
        EXPECT_TRUE(isWellFormedUtf8(stored));
        EXPECT_EQ(utf8ToWide(stored), c.kept);
    }
}

}  // namespace

// Opening, reading and replacing files: only regular files, never a wait on a pipe, and every
// failure with its reason and the old file intact.

#include "platform/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "support/TestFolder.h"

namespace {

using platform::FileStep;
using platform::ReadOutcome;

// Installs a fault hook for one scope and clears it in the destructor, so an injected error cannot
// reach later tests even when an ASSERT returns early.
struct FaultScope {
    explicit FaultScope(platform::FileFaultHook hook) { platform::setFileFaultHook(hook); }
    ~FaultScope() { platform::setFileFaultHook(nullptr); }
};

TEST(FileSystemTest, ReadingTellsMissingFromUnreadableAndNeverWaitsOnAPipe) {
    TestFolder folder("vesk-fs");
    writeFileBytes(folder.file("plain"), "abc");
    writeFileBytes(folder.file("big"), std::string(100, 'x'));
    // Opening a named pipe for reading normally waits for a writer, so the five-second bound below
    // catches a reader that opens before it checks the type.
    ASSERT_EQ(mkfifo(folder.file("pipe").c_str(), 0644), 0);
    std::filesystem::create_directory(folder.file("dir"));
    std::filesystem::create_symlink(folder.file("nowhere"), folder.file("dangling"));
    // A link to itself cannot be resolved; the system's message for that becomes the reason.
    std::filesystem::create_symlink(folder.file("loop"), folder.file("loop"));
    std::filesystem::create_symlink("/dev/null", folder.file("device"));
    std::filesystem::create_symlink(folder.file("plain"), folder.file("link"));
    // Each case gives a name in the folder, the outcome and the exact reason, where empty means no
    // reason is set. A path through a regular file counts as missing, but a dangling link counts
    // as something being there.
    struct Case {
        std::string name;
        ReadOutcome outcome;
        const char* reason;
    } cases[] = {
        {"plain", ReadOutcome::OK, ""},
        {"missing", ReadOutcome::MISSING, ""},
        {"missing-folder/file", ReadOutcome::MISSING, ""},
        {"plain/below-a-file", ReadOutcome::MISSING, ""},
        {"pipe", ReadOutcome::UNREADABLE, "it is a named pipe, not a regular file"},
        {"dir", ReadOutcome::UNREADABLE, "it is a folder, not a regular file"},
        // Something is there: a link is never taken for a missing file.
        {"dangling", ReadOutcome::UNREADABLE, "it is a symbolic link to nothing"},
        {"loop", ReadOutcome::UNREADABLE, "Too many levels of symbolic links"},
        {"device", ReadOutcome::UNREADABLE, "it is a device, not a regular file"},
        {"link", ReadOutcome::OK, ""},
        {"big", ReadOutcome::TOO_LARGE, "larger than 99 bytes"},
    };
    for (const Case& c : cases) {
        // bytes starts as "stale" so the check below proves that every outcome other than OK
        // leaves it empty.
        std::string bytes = "stale", reason;
        const auto start = std::chrono::steady_clock::now();
        // The limit of 99 lets the 3-byte file through and turns the 100-byte one into TOO_LARGE,
        // with the limit named in the reason.
        EXPECT_EQ(platform::readRegularFile(folder.file(c.name), bytes, reason, 99), c.outcome) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name << " must not block";
        EXPECT_EQ(reason, c.reason) << c.name;
        EXPECT_EQ(bytes, c.outcome == ReadOutcome::OK ? "abc" : "") << c.name;
    }
}

TEST(FileSystemTest, OpeningRefusesEverythingButARegularFile) {
    TestFolder folder("vesk-fs");
    ASSERT_EQ(mkfifo(folder.file("pipe").c_str(), 0644), 0);
    std::filesystem::create_directory(folder.file("dir"));
    // The pipe and the folder are refused for reading and for writing alike, with the same error
    // code.
    for (const char* name : {"pipe", "dir"}) {
        int error = 0;
        EXPECT_EQ(platform::openRegularFileForReading(folder.file(name), error), -1) << name;
        EXPECT_EQ(error, platform::NOT_A_REGULAR_FILE) << name;
        EXPECT_EQ(platform::openRegularFileForWriting(folder.file(name), error), -1) << name;
        EXPECT_EQ(error, platform::NOT_A_REGULAR_FILE) << name;
    }
    // Neither refused write replaced or removed what was at the name.
    EXPECT_TRUE(std::filesystem::is_fifo(folder.file("pipe")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("dir")));
}

TEST(FileSystemTest, WritingNeverGoesThroughASymbolicLink) {
    TestFolder folder("vesk-fs");
    TestFolder outside("vesk-outside");
    writeFileBytes(outside.file("theirs"), "not the game's");
    std::filesystem::create_symlink(outside.file("theirs"), folder.file("to a file"));
    std::filesystem::create_symlink(outside.file("missing"), folder.file("to nothing"));
    // A link is refused whether or not its target exists.
    for (const char* name : {"to a file", "to nothing"}) {
        int error = 0;
        EXPECT_EQ(platform::openRegularFileForWriting(folder.file(name), error), -1) << name;
        EXPECT_EQ(error, platform::SYMBOLIC_LINK) << name;
        EXPECT_EQ(platform::fileErrorText(error), "it is a symbolic link, not a regular file");
        EXPECT_TRUE(std::filesystem::is_symlink(folder.file(name))) << name;
    }
    // The target outside the folder keeps its bytes, and the missing target is never created.
    EXPECT_EQ(readFileBytes(outside.file("theirs")), "not the game's");
    EXPECT_FALSE(std::filesystem::exists(outside.file("missing")));
}

TEST(FileSystemTest, AnInjectedReadErrorMakesTheFileUnreadable) {
    TestFolder folder("vesk-fs");
    writeFileBytes(folder.file("f"), "abc");
    // The hook returns EIO only at the READ step and 0, meaning no fault, at every other step, so
    // the file opens and the read fails.
    FaultScope fault([](const std::string&, FileStep step) { return step == FileStep::READ ? EIO : 0; });
    std::string bytes, reason;
    EXPECT_EQ(platform::readRegularFile(folder.file("f"), bytes, reason), ReadOutcome::UNREADABLE);
    EXPECT_EQ(reason, std::strerror(EIO));
}

TEST(FileSystemTest, AReaderTakesAFileInPiecesWithTheOutcomesOfAWholeRead) {
    TestFolder folder("vesk-fs");
    std::string text;
    // 1000 bytes cycling through the alphabet, so a piece read out of order would show in the
    // comparison.
    for (int i = 0; i < 1000; ++i) text += char('a' + i % 26);
    writeFileBytes(folder.file("plain"), text);
    writeFileBytes(folder.file("big"), std::string(2000, 'x'));
    std::filesystem::create_directory(folder.file("dir"));
    platform::FileReader reader;
    std::string reason;
    // A limit of 1500 admits the 1000-byte file but not the 2000-byte one.
    EXPECT_EQ(reader.open(folder.file("missing"), reason, 1500), ReadOutcome::MISSING);
    EXPECT_EQ(reader.open(folder.file("dir"), reason, 1500), ReadOutcome::UNREADABLE);
    EXPECT_EQ(reason, "it is a folder, not a regular file");
    EXPECT_EQ(reader.open(folder.file("big"), reason, 1500), ReadOutcome::TOO_LARGE);
    EXPECT_FALSE(reader.isOpen());
    // A symbolic link is never followed, whether it leads to a file or to nothing.
    std::filesystem::create_symlink(folder.file("plain"), folder.file("link"));
    std::filesystem::create_symlink(folder.file("nothing"), folder.file("dangling"));
    // readRegularFile reads "link" as OK, but the reader refuses both links with the same reason
    // and stays closed.
    for (const char* link : {"link", "dangling"}) {
        EXPECT_EQ(reader.open(folder.file(link), reason, 1500), ReadOutcome::UNREADABLE) << link;
        EXPECT_EQ(reason, "it is a symbolic link, not a regular file") << link;
        EXPECT_FALSE(reader.isOpen()) << link;
    }
    ASSERT_EQ(reader.open(folder.file("plain"), reason, 1500), ReadOutcome::OK);
    EXPECT_EQ(reader.size(), text.size());
    std::string got;
    char piece[300];
    long n = 0;
    int pieces = 0;
    // 1000 bytes in 300-byte pieces come as 300, 300, 300 and 100, then 0 at the end, which is
    // four pieces.
    while ((n = reader.read(piece, sizeof(piece), reason)) > 0) {
        got.append(piece, size_t(n));
        ++pieces;
    }
    EXPECT_EQ(n, 0);
    EXPECT_EQ(pieces, 4);
    EXPECT_EQ(got, text);
    // A read error closes the reader and says why.
    ASSERT_EQ(reader.open(folder.file("plain"), reason, 1500), ReadOutcome::OK);
    // The hook goes in after a successful open, so only the read step fails.
    FaultScope fault([](const std::string&, FileStep step) { return step == FileStep::READ ? EIO : 0; });
    EXPECT_EQ(reader.read(piece, sizeof(piece), reason), -1);
    EXPECT_EQ(reason, std::strerror(EIO));
    EXPECT_FALSE(reader.isOpen());
}

TEST(FileSystemTest, ReplacingWritesTheWholeFileAndLeavesNoTemporaryFile) {
    TestFolder folder("vesk-fs");
    writeFileBytes(folder.file("f"), "old");
    // A temporary file left behind must not stop the replace and must be gone afterwards.
    writeFileBytes(folder.file("f.tmp"), "left by a crash");
    std::string reason;
    // 9 is the byte count of "new bytes".
    ASSERT_TRUE(platform::replaceFile(folder.file("f"), "new bytes", 9, reason)) << reason;
    EXPECT_EQ(readFileBytes(folder.file("f")), "new bytes");
    EXPECT_FALSE(std::filesystem::exists(folder.file("f.tmp")));
}

TEST(FileSystemTest, AFailedReplaceKeepsTheOldFileAndSaysWhereAndWhy) {
    struct Case {
        FileStep step;
        int error;
        const char* reason;  // %t stands for the temporary file, %f for the file
    } cases[] = {
        {FileStep::CREATE, EROFS, "cannot create '%t': Read-only file system"},
        {FileStep::CREATE, EACCES, "cannot create '%t': Permission denied"},
        {FileStep::WRITE, ENOSPC, "writing '%t' failed: No space left on device"},
        {FileStep::SYNC, EIO, "writing '%t' failed: Input/output error"},
        {FileStep::RENAME, EACCES, "cannot rename '%t' to '%f': Permission denied"},
    };
    // Statics let the captureless hook lambda read the current case's step and error.
    static FileStep failingStep;
    static int failingError;
    for (const Case& c : cases) {
        TestFolder folder("vesk-fs");
        writeFileBytes(folder.file("f"), "old");
        failingStep = c.step;
        failingError = c.error;
        FaultScope fault([](const std::string&, FileStep step) { return step == failingStep ? failingError : 0; });
        std::string reason;
        EXPECT_FALSE(platform::replaceFile(folder.file("f"), "new", 3, reason));
        std::string expected = c.reason;
        // The temporary file is the file's name with ".tmp" added. For the RENAME case the text
        // becomes "cannot rename '<folder>/f.tmp' to '<folder>/f': Permission denied".
        if (const size_t t = expected.find("%t"); t != std::string::npos) expected.replace(t, 2, folder.file("f.tmp"));
        if (const size_t f = expected.find("%f"); f != std::string::npos) expected.replace(f, 2, folder.file("f"));
        EXPECT_EQ(reason, expected);
        // Whichever step fails, the old file keeps its bytes and the temporary file is removed.
        EXPECT_EQ(readFileBytes(folder.file("f")), "old") << expected;
        EXPECT_FALSE(std::filesystem::exists(folder.file("f.tmp"))) << expected;
    }
}

// A file in a folder that could not be made fails for the folder's reason, as long as the folder
// is missing; once it is there, files in it are made as usual.
TEST(FileSystemTest, AFileBelowAFolderThatCouldNotBeMadeFailsForTheFoldersReason) {
    // Static for the same reason as failingError above.
    static int folderError;
    for (const int error : {EROFS, EACCES, ENOSPC}) {
        SCOPED_TRACE(std::strerror(error));
        TestFolder folder("vesk-fs");
        const std::string made = folder.file("game"), below = made + "/version";
        folderError = error;
        int got = 0;
        {
            FaultScope fault([](const std::string&, FileStep step) { return step == FileStep::MAKE_FOLDER ? folderError : 0; });
            EXPECT_FALSE(platform::makeFolder(made, 0755, got));
            EXPECT_EQ(got, error);
            // A trailing slash on a path below the failed folder does not make the call succeed.
            EXPECT_FALSE(platform::makeFolder(below + "/", 0755, got));
        }
        // Nor can a folder below it be made, for the same reason.
        EXPECT_FALSE(platform::makeFolder(below + "/deeper", 0755, got));
        EXPECT_EQ(got, error);
        std::string reason;
        EXPECT_FALSE(platform::replaceFile(below + "/profiles", "new", 3, reason));
        EXPECT_EQ(reason, "cannot create '" + below + "/profiles.tmp': " + std::strerror(error));
        EXPECT_LT(platform::openRegularFileForWriting(made + "/log", got), 0);
        EXPECT_EQ(got, error);
        // A missing folder that nobody tried to make is just missing.
        EXPECT_LT(platform::openRegularFileForWriting(folder.file("other") + "/log", got), 0);
        EXPECT_EQ(got, ENOENT);

        // Without the hook the folder is made, and a second call on an existing folder also
        // succeeds.
        EXPECT_TRUE(platform::makeFolder(made, 0755, got));
        EXPECT_TRUE(platform::makeFolder(made, 0755, got)) << "a folder already there counts as made";
        // Making the parent clears nothing recorded for "version". Until that folder is made,
        // files in it still fail with the first error.
        EXPECT_FALSE(platform::replaceFile(below + "/profiles", "new", 3, reason));
        EXPECT_EQ(reason, "cannot create '" + below + "/profiles.tmp': " + std::strerror(error)) << "'version' is still missing";
        EXPECT_TRUE(platform::makeFolder(below, 0755, got));
        EXPECT_TRUE(platform::replaceFile(below + "/profiles", "new", 3, reason)) << reason;
    }
}

// The temporary file can be written, but renaming it over a folder fails. The folder stays and the
// temporary file is removed.
TEST(FileSystemTest, ReplacingAFolderFailsAndLeavesIt) {
    TestFolder folder("vesk-fs");
    std::filesystem::create_directory(folder.file("f"));
    std::string reason;
    EXPECT_FALSE(platform::replaceFile(folder.file("f"), "new", 3, reason));
    EXPECT_NE(reason.find("cannot rename"), std::string::npos) << reason;
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("f")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("f.tmp")));
}

// Setting a file aside never takes a name that is in use, whatever holds it.
TEST(FileSystemTest, RenamingWithoutReplacingLeavesATakenNameAlone) {
    TestFolder folder("vesk-fs");
    writeFileBytes(folder.file("from"), "new");
    writeFileBytes(folder.file("file"), "old");
    std::filesystem::create_directory(folder.file("dir"));
    // A relative link to nothing still takes the name.
    std::filesystem::create_symlink("nowhere", folder.file("dangling"));
    for (const char* taken : {"file", "dir", "dangling"}) {
        bool targetTaken = false;
        std::string reason;
        EXPECT_FALSE(platform::renameFileWithoutReplacing(folder.file("from"), folder.file(taken), targetTaken, reason)) << taken;
        EXPECT_TRUE(targetTaken) << taken;
        // "File exists" is the system message for EEXIST.
        EXPECT_EQ(reason, "File exists") << taken;
    }
    EXPECT_EQ(readFileBytes(folder.file("file")), "old");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("dangling")));
    // targetTaken starts true, so the call must clear it on success.
    bool targetTaken = true;
    std::string reason;
    EXPECT_TRUE(platform::renameFileWithoutReplacing(folder.file("from"), folder.file("free"), targetTaken, reason));
    EXPECT_FALSE(targetTaken);
    EXPECT_EQ(readFileBytes(folder.file("free")), "new");
    // "from" has already been moved away, so the source is missing. The call fails without
    // reporting the target as taken.
    EXPECT_FALSE(platform::renameFileWithoutReplacing(folder.file("from"), folder.file("again"), targetTaken, reason));
    EXPECT_FALSE(targetTaken) << "a missing source is no taken name";
}

}  // namespace

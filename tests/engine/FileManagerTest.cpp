/*
 * Tests the archive reader and writer behind FileManager. A FileManager in creation mode records
 * loose files and writes archives from them; those archives are then mounted and read back through
 * open, exists, locate and the directory map. Raw archive images are read and patched with
 * little-endian helpers at fixed offsets: an 8-byte header of version and entry count, then
 * 92-byte entries of an 80-byte scrambled name and 32-bit fields for data offset, unpacked size
 * and stored size. Damage is checked at two levels: the static WadFile readers must refuse with a
 * reason, and FileManager must end the process with exit code 255 and a report. The death tests
 * load in a child with limited address space and the crash handler installed, to show that running
 * out of memory also ends in the report and leaves no crash dump.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include "engine/DataBlock.h"
#include "engine/FileStream.h"
#include "engine/MemoryReadStream.h"
#include "engine/Random.h"
#include "engine/Utilities.h"
#include "engine/Product.h"
#include "engine/WadFile.h"
#include "FileTestEnvironment.h"
#include "platform/CrashHandler.h"
#include "support/MemoryLimit.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// A repeated phrase, which zlib shrinks far enough that a 5000-byte entry stores in under 1000
// bytes.
std::string compressible(size_t n) {
    std::string s;
    while (s.size() < n) s += "the quick brown fox jumps over the lazy dog ";
    s.resize(n);
    return s;
}

// Seeded random bytes, the same on every run, that deflate cannot shrink, so the writer must store
// them as they are.
std::string incompressible(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(random());
    return s;
}

// Writes the loose files, reads them in creation mode under the archive's name and writes the
// archive into the working folder. The loose files are removed afterwards.
void buildArchive(const std::string& archive, const Files& files, bool compress) {
    for (const auto& [name, bytes] : files) writeFileBytes(name, bytes);
    {
        // In creation mode each open records the file under the archive named last by useWad. With
        // an empty output folder, the archive is written to the working folder.
        FileManager maker(true);
        maker.wadOutputFolder = u"";
        maker.useWad(utf8ToWide(archive));
        // Only the recording matters, so each stream is deleted at once.
        for (const auto& [name, bytes] : files) delete maker.open(nullptr, utf8ToWide(name));
        maker.saveSubWad(compress, utf8ToWide(archive));
        // Saving must consume every recorded file, or the manager's shutdown would write them
        // again.
        EXPECT_TRUE(maker.recorded.empty());
    }
    for (const auto& [name, bytes] : files) std::remove(name.c_str());
    // A compressed save writes the archive under its name plus ".z", so it is renamed to the name
    // callers expect.
    if (compress) std::rename((archive + ".z").c_str(), archive.c_str());
}

std::string readAll(FileManager& files, const std::string& name) {
    // open fills in the file's size. The loop keeps reading because read may return fewer bytes
    // than asked for, and it stops early on 0 or a negative count.
    int size = -1;
    std::unique_ptr<Stream> stream(files.open(&size, utf8ToWide(name)));
    std::string bytes(static_cast<size_t>(size), '\0');
    int done = 0;
    while (done < size) {
        const int n = stream->read(bytes.data() + done, size - done);
        if (n <= 0) break;
        done += n;
    }
    // Trims the string to what was actually read if the stream ended early.
    bytes.resize(static_cast<size_t>(done));
    return bytes;
}

// Reads a little-endian 32-bit field from an archive image.
int32_t le32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return static_cast<int32_t>(v);
}

// Writes a little-endian 32-bit field into an archive image in place.
void putLe32(std::string& bytes, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
}

// The offset of the first directory entry, right after the version and the count.
constexpr size_t ENTRY0 = 8;

}  // namespace

TEST(MemoryReadStream, ReadsAndClampsSeeks) {
    MemoryReadStream stream(std::vector<uint8_t>{1, 2, 3, 4, 5});
    uint8_t out[8] = {};
    EXPECT_EQ(stream.read(out, 3), 3);
    // Only two of the five bytes remain after the first read, so the count is clamped; out[0]
    // shows it started at the fourth byte.
    EXPECT_EQ(stream.read(out, 8), 2);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(stream.read(out, 8), 0);
    // A seek past the end leaves nothing to read.
    stream.seek(1000);
    EXPECT_EQ(stream.read(out, 8), 0);
    // A negative seek lands on the start, so the next read gets the first byte.
    stream.seek(-5);
    EXPECT_EQ(stream.read(out, 1), 1);
    EXPECT_EQ(out[0], 1);
    // This stream gives no direct memory pointer.
    EXPECT_EQ(stream.getMemory(), nullptr);
}

TEST(WadArchive, RoundTripOfMixedEntriesWithAnOddCount) {
    FileTestEnvironment env;
    const Files files = {{"text.txt", compressible(5000)}, {"noise.bin", incompressible(3001, 1)}, {"empty.txt", ""}};
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        buildArchive("data.wad", files, compress);
        const std::string image = readFileBytes("data.wad");
        ASSERT_EQ(le32(image, 0), 2);
        ASSERT_EQ(le32(image, 4), 3);
        // Three entries end the directory at 284; the first data block starts at 288.
        EXPECT_EQ(le32(image, ENTRY0 + 80), 288);
        for (int i = 0; i < 3; ++i) {
            // Each entry's offset field is at byte 80 of its entry, and every data block starts at
            // a multiple of 8.
            const size_t e = ENTRY0 + 92 * i;
            EXPECT_EQ(le32(image, e + 80) % 8, 0);
            EXPECT_NE(uint8_t(image[e]) & 0x80, 0) << "names are scrambled";
        }
        FileManager reader;
        reader.useWad(u"data.wad");
        for (const auto& [name, bytes] : files) {
            EXPECT_TRUE(reader.exists(utf8ToWide(name)));
            EXPECT_EQ(readAll(reader, name), bytes) << name;
        }
        // The directory maps each name to its entry, and the sizes are checked there.
        const auto& text = reader.directory.at(u"text.txt");
        const auto& noise = reader.directory.at(u"noise.bin");
        EXPECT_EQ(text.isCompressed(), compress);
        if (compress) {
            EXPECT_LT(text.storedSize, 1000);
        }
        // Even in a compressed save, data that does not shrink keeps equal stored and unpacked
        // sizes.
        EXPECT_EQ(noise.storedSize, noise.unpackedSize) << "incompressible data is stored as it is";
        std::remove("data.wad");
    }
}

TEST(WadArchive, PlainNameFieldIsReadWithoutUnscrambling) {
    uint8_t field[80] = {};
    // Copies "plain.txt" with its terminating NUL; the 0xAA filler after it must be ignored.
    std::memcpy(field, "plain.txt", 10);
    for (int i = 10; i < 80; ++i) field[i] = 0xAA;
    WString name;
    ASSERT_TRUE(WadFile::decodeName(field, name));
    EXPECT_EQ(name, u"plain.txt");
    // The scrambled form that encodeName writes must decode back to the same name.
    WadFile::encodeName(u"plain.txt", field);
    ASSERT_TRUE(WadFile::decodeName(field, name));
    EXPECT_EQ(name, u"plain.txt");
}

TEST(WadArchive, FirstMountedArchiveWinsAndMountingTwiceReadsOnce) {
    FileTestEnvironment env;
    buildArchive("one.wad", {{"shared.txt", "from one"}, {"only1.txt", "1"}}, false);
    buildArchive("two.wad", {{"shared.txt", "from two!"}, {"only2.txt", "2"}}, false);
    FileManager& files = env.files();
    files.useWad(u"one.wad");
    files.useWad(u"two.wad");
    // Mounting one.wad again adds nothing, and the first mount keeps its place ahead of two.wad.
    files.useWad(u"one.wad");
    EXPECT_EQ(files.wadFiles.size(), 2u);
    // The name in both archives is read from the archive mounted first.
    EXPECT_EQ(readAll(files, "shared.txt"), "from one");
    EXPECT_EQ(readAll(files, "only2.txt"), "2");
    // The mounted archive's own name still counts as existing.
    EXPECT_TRUE(files.exists(u"one.wad"));
}

TEST(WadArchive, DiskAndArchiveRulesHaveNoFallback) {
    FileTestEnvironment env;
    buildArchive("a.wad", {{"packed.txt", "packed"}}, false);
    writeFileBytes("loose.txt", "loose");
    FileManager& files = env.files();
    files.useWad(u"a.wad");
    EXPECT_TRUE(files.exists(u"packed.txt"));
    // With archives in use, a loose file that is in no archive does not exist.
    EXPECT_FALSE(files.exists(u"loose.txt"));
    files.bForceDisk = true;
    // Forced to disk, the archive's entries are not seen, only loose files.
    EXPECT_FALSE(files.exists(u"packed.txt"));
    EXPECT_TRUE(files.exists(u"loose.txt"));
    EXPECT_EQ(readAll(files, "loose.txt"), "loose");
    files.bForceDisk = false;
    // Opening or verifying a file from the wrong side is fatal, not a fallback: exit code 255.
    EXPECT_EXIT(files.open(nullptr, u"loose.txt"), testing::ExitedWithCode(255), "");
    EXPECT_EXIT(files.verifyFile(u"loose.txt"), testing::ExitedWithCode(255), "");
    files.bForceDisk = true;
    EXPECT_EXIT(files.open(nullptr, u"packed.txt"), testing::ExitedWithCode(255), "");
}

TEST(WadArchive, Hq2xModeReadsTheOverrideFolderFirst) {
    FileTestEnvironment env;
    std::filesystem::create_directory("override.hq2x");
    writeFileBytes("override.hq2x/big.txt", "big");
    writeFileBytes("big.txt", "small");
    writeFileBytes("other.txt", "other");
    FileManager& files = env.files();
    files.bForceDisk = true;
    // With hq2x at 2 and disk reads, a file in override.hq2x wins over the loose file of the same
    // name.
    files.hq2x = 2;
    EXPECT_EQ(readAll(files, "big.txt"), "big");
    // A name missing from the override folder is read from the working folder.
    EXPECT_EQ(readAll(files, "other.txt"), "other");
    files.hq2x = 0;
    EXPECT_EQ(readAll(files, "big.txt"), "small");
}

TEST(WadArchive, CreationModeKeepsTheFirstArchiveAndWritesAllAtShutdown) {
    FileTestEnvironment env;
    writeFileBytes("x.txt", "x");
    writeFileBytes("y.txt", "yy");
    {
        FileManager maker(true);
        // Creation mode reads loose files, not archives.
        EXPECT_FALSE(maker.bUseWad);
        // The nested output folders are created when the archives are written.
        maker.wadOutputFolder = u"out/deeper/";
        maker.useWad(u"first.wad");
        delete maker.open(nullptr, u"x.txt");
        maker.bForceDisk = true;
        // A file first opened while forced to disk is not recorded, so the next open records it
        // under second.wad.
        delete maker.open(nullptr, u"y.txt");  // not recorded while forced to disk
        maker.bForceDisk = false;
        maker.useWad(u"second.wad");
        // A file keeps the archive that was current at its first recorded open.
        delete maker.open(nullptr, u"x.txt");  // already recorded under the first archive
        delete maker.open(nullptr, u"y.txt");
    }
    std::remove("x.txt");
    std::remove("y.txt");
    FileManager reader;
    reader.useWad(u"out/deeper/first.wad");
    reader.useWad(u"out/deeper/second.wad");
    EXPECT_EQ(reader.directory.at(u"x.txt").archive, u"out/deeper/first.wad");
    EXPECT_EQ(reader.directory.at(u"y.txt").archive, u"out/deeper/second.wad");
    EXPECT_EQ(readAll(reader, "y.txt"), "yy");
}

TEST(WadArchive, WriterRefusesNamesOf80BytesOrMore) {
    FileTestEnvironment env;
    std::string name;
    // The length that counts is UTF-8 bytes, not characters: 30 two-byte characters plus 25 single
    // bytes make 85 bytes.
    for (int i = 0; i < 30; ++i) name += "\xC3\xA9";  // 30 characters, 60 bytes
    name += std::string(25, 'b');                      // 55 characters, 85 bytes
    writeFileBytes(name, "z");
    FileManager maker(true);
    maker.wadOutputFolder = u"";
    maker.useWad(u"long.wad");
    delete maker.open(nullptr, utf8ToWide(name));
    // A name field is 80 bytes, so a name this long is fatal when saving.
    EXPECT_EXIT(maker.saveSubWad(false, u"long.wad"), testing::ExitedWithCode(255), "");
    // Clearing the records keeps this manager's shutdown from writing the refused name again.
    maker.recorded.clear();
}

namespace {

// One kind of damage, applied in place to a copy of a valid archive image.
struct Damage {
    const char* what;
    void (*apply)(std::string& image);
};

// Each entry damages the image of good.wad, a compressed archive with a.txt and b.txt; offsets
// from ENTRY0 address the first entry's name, offset (+80), unpacked size (+84) and stored size
// (+88).
const Damage damages[] = {
    {"empty file", [](std::string& s) { s.clear(); }},
    {"header cut short", [](std::string& s) { s.resize(6); }},
    {"wrong version", [](std::string& s) { putLe32(s, 0, 3); }},
    {"count beyond the file", [](std::string& s) { putLe32(s, 4, 1000); }},
    {"huge count", [](std::string& s) { putLe32(s, 4, 0x7FFFFFFF); }},
    {"negative count", [](std::string& s) { putLe32(s, 4, -1); }},
    {"directory cut short", [](std::string& s) { s.resize(8 + 92 + 40); }},
    {"name without NUL", [](std::string& s) { for (int i = 0; i < 80; ++i) s[ENTRY0 + i] = char(0x41 ^ 0xB7); }},
    {"offset beyond the file", [](std::string& s) { putLe32(s, ENTRY0 + 80, 1 << 30); }},
    {"negative offset", [](std::string& s) { putLe32(s, ENTRY0 + 80, -8); }},
    {"offset inside the directory", [](std::string& s) { putLe32(s, ENTRY0 + 80, 8); }},
    {"stored size beyond the file", [](std::string& s) { putLe32(s, ENTRY0 + 88, le32(s, ENTRY0 + 88) + 100000); }},
    {"negative stored size", [](std::string& s) { putLe32(s, ENTRY0 + 88, -1); }},
    {"negative unpacked size", [](std::string& s) { putLe32(s, ENTRY0 + 84, -1); }},
    {"impossible inflation", [](std::string& s) { putLe32(s, ENTRY0 + 84, 0x7FFFFFF0); }},
    {"data cut off", [](std::string& s) { s.resize(s.size() - 10); }},
};

}  // namespace

TEST(WadArchive, DamagedDirectoriesAreRefusedWithAReason) {
    FileTestEnvironment env;
    buildArchive("good.wad", {{"a.txt", compressible(3000)}, {"b.txt", "bbbb"}}, true);
    const std::string good = readFileBytes("good.wad");
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::string image = good;
        damage.apply(image);
        // readDirectory works on any stream, so each damaged image is checked in memory, with no
        // file.
        MemoryReadStream stream(std::vector<uint8_t>(image.begin(), image.end()));
        int32_t version = 0;
        std::vector<WadFile::Entry> entries;
        WString reason;
        EXPECT_FALSE(WadFile::readDirectory(stream, u"good.wad", version, entries, reason));
        // Every refusal must come with a reason.
        EXPECT_FALSE(reason.empty());
    }
}

TEST(WadArchive, DamagedArchiveEndsInACleanReport) {
    FileTestEnvironment env;
    buildArchive("good.wad", {{"a.txt", compressible(3000)}}, true);
    std::string image = readFileBytes("good.wad");
    // The same count damage through useWad ends the process with exit code 255.
    putLe32(image, 4, 0x7FFFFFFF);
    writeFileBytes("bad.wad", image);
    EXPECT_EXIT(env.files().useWad(u"bad.wad"), testing::ExitedWithCode(255), "");
    image = readFileBytes("good.wad");
    // An archive of version 1 is refused on mounting too.
    putLe32(image, 0, 1);
    writeFileBytes("old.wad", image);
    EXPECT_EXIT(env.files().useWad(u"old.wad"), testing::ExitedWithCode(255), "");
}

TEST(WadArchive, CorruptCompressedEntryIsFatalOnOpen) {
    FileTestEnvironment env;
    buildArchive("good.wad", {{"a.txt", compressible(3000)}}, true);
    std::string image = readFileBytes("good.wad");
    const int32_t offset = le32(image, ENTRY0 + 80);
    // Overwrites 20 bytes inside the compressed data of a.txt. The directory stays valid, so
    // mounting succeeds and only reading fails.
    for (int i = 10; i < 30; ++i) image[offset + i] = char(0x55);
    writeFileBytes("bad.wad", image);
    env.files().useWad(u"bad.wad");
    EXPECT_EXIT(env.files().open(nullptr, u"a.txt"), testing::ExitedWithCode(255), "");
    std::vector<uint8_t> out;
    WString reason;
    MemoryReadStream stream(std::vector<uint8_t>(image.begin(), image.end()));
    // readEntry refuses the same damaged bytes without ending the process.
    EXPECT_FALSE(WadFile::readEntry(stream, env.files().directory.at(u"a.txt"), out, reason));
}

TEST(FileManager, HashTextMatchesTheClassIdHash) {
    // Fixed values pin the hash; the empty text hashes to 0.
    EXPECT_EQ(FileManager::hashText(u"abc"), 108966u);
    EXPECT_EQ(FileManager::hashText(u"BasicLink"), 0x1D88B430u);
    EXPECT_EQ(FileManager::hashText(u""), 0u);
}

TEST(WadArchive, Hq2xModeMountsTheHq2xArchive) {
    FileTestEnvironment env;
    buildArchive("art.wad.hq2x", {{"big.png", "big"}}, false);
    FileManager& files = env.files();
    files.hq2x = 2;
    // With hq2x at 2, useWad mounts the name with ".hq2x" added.
    files.useWad(u"art.wad");
    EXPECT_EQ(files.currentWadName, u"art.wad.hq2x");
    EXPECT_EQ(readAll(files, "big.png"), "big");
}

// A pipe or a folder under a file's name is refused at once: opening a pipe for reading would wait
// for a writer forever, and nothing could end the wait.
TEST(FileManager, APipeOrFolderIsNoFileAndNeverBlocks) {
    FileTestEnvironment env;
    ASSERT_EQ(mkfifo("pipe", 0644), 0);
    std::filesystem::create_directory("dir");
    for (const char16_t* name : {u"pipe", u"dir"}) {
        // Neither check counts a pipe or a folder as an existing file.
        EXPECT_FALSE(fileExists(name));
        EXPECT_FALSE(env.files().existsDisk(name));
        FileStream stream(name, FileStream::MODE_READ);
        EXPECT_FALSE(stream.bOpen);
        // A stream on a pipe or folder is not opened and reports why.
        EXPECT_EQ(stream.errorText(), u"not a regular file");
    }
    env.files().bUseWad = false;
    // With archives off, opening the pipe goes to disk and ends with the errno -1 report instead
    // of blocking.
    EXPECT_EXIT(delete env.files().open(nullptr, u"pipe"), testing::ExitedWithCode(255),
                "Failed to open file 'pipe' \\(errno -1:not a regular file, cwd ");
}

TEST(WadArchive, LocateGivesWhereAFilesBytesLieOnDisk) {
    // An entry stored as it is lies in the archive at its offset; a compressed one cannot be read
    // in place; a loose file is itself; creation mode must see files read through it.
    FileTestEnvironment env;
    const Files files = {{"text.txt", compressible(5000)}, {"noise.bin", incompressible(3001, 2)}};
    buildArchive("data.wad", files, true);
    FileManager reader;
    reader.useWad(u"data.wad");
    WString path;
    int64_t offset = -1, size = -1;
    // An entry stored as it is gives the archive path, its offset and its size; the bytes at that
    // range are the file.
    ASSERT_TRUE(reader.locate(u"noise.bin", path, offset, size));
    EXPECT_EQ(path, u"data.wad");
    EXPECT_EQ(size, 3001);
    EXPECT_EQ(readFileBytes("data.wad").substr(size_t(offset), size_t(size)), files[1].second);
    // A compressed entry has no readable range in the archive.
    EXPECT_FALSE(reader.locate(u"text.txt", path, offset, size));
    // A name found nowhere is fatal, as with open.
    EXPECT_EXIT(reader.locate(u"missing.bin", path, offset, size), testing::ExitedWithCode(255), "");

    writeFileBytes("loose.bin", "loose bytes");
    reader.bForceDisk = true;
    // A loose file gives its own path, offset 0 and its full length of 11 bytes.
    ASSERT_TRUE(reader.locate(u"loose.bin", path, offset, size));
    EXPECT_EQ(path, u"loose.bin");
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(size, 11);
    EXPECT_EXIT(reader.locate(u"missing.bin", path, offset, size), testing::ExitedWithCode(255), "");

    FileManager maker(true);
    // In creation mode locate gives no location and records nothing, so reads must go through open
    // to be recorded.
    EXPECT_FALSE(maker.locate(u"loose.bin", path, offset, size));
    EXPECT_TRUE(maker.recorded.empty());
    std::remove("data.wad");
    std::remove("loose.bin");
}

namespace {

std::string zlibStream(const std::string& data, int level) {
    // compressBound is the largest size compress2 can produce. Level 0 stores the data in stored
    // deflate blocks, a little larger than the input.
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    std::string out(length, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.data()),
                        static_cast<uLong>(data.size()), level),
              Z_OK);
    out.resize(length);
    return out;
}

// The zlib stream of n zero bytes, made a piece at a time.
std::string zeroStream(size_t n) {
    // Level 1 with the Z_RLE strategy, fed from one 1 MiB buffer of zeros, so a stream for n zeros
    // never needs n bytes of input at once.
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 1, Z_DEFLATED, 15, 9, Z_RLE), Z_OK);
    const std::vector<uint8_t> zeros(1 << 20, 0);
    std::string out;
    std::vector<uint8_t> buffer(1 << 16);
    for (size_t fed = 0;;) {
        const size_t piece = std::min(zeros.size(), n - fed);
        z.next_in = const_cast<Bytef*>(zeros.data());
        z.avail_in = static_cast<uInt>(piece);
        fed += piece;
        // Only the last piece is fed with Z_FINISH. For n of 0, the first piece is empty and
        // finishes at once.
        const int flush = fed == n ? Z_FINISH : Z_NO_FLUSH;
        int result;
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            result = deflate(&z, flush);
            out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
        if (flush == Z_FINISH) {
            EXPECT_EQ(result, Z_STREAM_END);
            break;
        }
    }
    deflateEnd(&z);
    return out;
}

// An archive of one entry written by hand, its data right after the directory: the bytes as they
// are stored and the size they claim to unpack to (the stored size is theirs unless given).
void writeOneEntryArchive(const std::string& path, const std::string& name, const std::string& stored, int32_t unpackedSize,
                          int32_t storedSize = -1) {
    // One 92-byte entry ends the directory at 100, so the data is placed at 104.
    std::string image(104, '\0');  // the directory ends at 100; data starts at a multiple of 8
    putLe32(image, 0, WAD_VERSION);
    putLe32(image, 4, 1);
    uint8_t field[WADDISKENTRY_FILENAME_BYTESIZE];
    // The name is written in the same scrambled form the writer uses.
    WadFile::encodeName(utf8ToWide(name), field);
    std::memcpy(&image[ENTRY0], field, sizeof(field));
    putLe32(image, ENTRY0 + 80, 104);
    putLe32(image, ENTRY0 + 84, unpackedSize);
    // A negative storedSize means the stored size is the length of the stored bytes.
    putLe32(image, ENTRY0 + 88, storedSize >= 0 ? storedSize : static_cast<int32_t>(stored.size()));
    writeFileBytes(path, image + stored);
}

// The game's two archives that the loader reads compressed pictures from.
struct GameArchive {
    const char* archive;
    const char* entry;
    // The dots are escaped because EXPECT_EXIT matches the message as a regular expression.
    const char* pattern;  // "WAD <archive> is damaged: entry '<entry>' cannot be read: " as a pattern
};
const GameArchive gameArchives[] = {
    {"VeskDiruzuri.dat", "gfx/system/mvstudios.tga",
     "WAD VeskDiruzuri\\.dat is damaged: entry 'gfx/system/mvstudios\\.tga' cannot be read: "},
    {"VeskDiruzuri.dat.language.v2", "gfx/system/languageflags.tga",
     "WAD VeskDiruzuri\\.dat\\.language\\.v2 is damaged: entry 'gfx/system/languageflags\\.tga' cannot be read: "},
};

// What the loader does with an archive, in a child whose memory is limited (but under
// AddressSanitizer, whose shadow memory takes more address space than any limit would leave)
// and with the crash handler the program installs: mount it and load the entry.
[[noreturn]] void loadWithLimitedMemory(FileManager& files, const GameArchive& game, size_t headroom) {
    // The crash handler is installed before the limit, as the program does; under AddressSanitizer
    // no limit is set.
    platform::installCrashHandler(wideToUtf8(getCrashDumpPath()), "VeskDiruzuri");
    if (!testsUnderAddressSanitizer) limitAddressSpace(headroom);
    files.useWad(utf8ToWide(game.archive));
    // Constructing the block loads the entry from the mounted archive.
    DataBlock block(0, utf8ToWide(game.entry));
    // A successful load exits with 0, which the callers reject, since they expect the report's
    // 255. _Exit skips every destructor.
    std::_Exit(0);
}

void expectNoCrashDumpButTheReportInTheCrashLog(const std::string& report) {
    EXPECT_FALSE(std::filesystem::exists(wideToUtf8(getCrashDumpPath()))) << "a fatal report is no crash";
    const std::string crashLog = readFileBytes(wideToUtf8(getCrashLogPath()));
    // On failure, shows only the last 2000 bytes of the crash log.
    EXPECT_NE(crashLog.find(report), std::string::npos) << crashLog.substr(crashLog.size() > 2000 ? crashLog.size() - 2000 : 0);
}

}  // namespace

// Every kind of damage to a compressed entry ends in the archive's own report, which names the
// archive, the entry and what is wrong, not in an assertion about zlib.
TEST(WadArchiveDeathTest, DamagedCompressedEntriesEndInTheArchivesReport) {
    // The fast style forks without re-running the binary, so the child shares this loop's state.
    GTEST_FLAG_SET(death_test_style, "fast");
    FileTestEnvironment env;
    const std::string text = compressible(3000);
    const std::string stream = zlibStream(text, 9);
    struct Damage {
        const char* what;
        std::string stored;
        int32_t claim;
        const char* reason;
    } damages[] = {
        {"claims more than it holds", stream, 3001, "it inflates to 3000 bytes, not 3001"},
        {"claims far more than it holds", stream, int32_t(stream.size() * 1032), "it inflates to 3000 bytes, not "},
        {"claims less than it holds", stream, 2999, "it inflates to more than its 2999 bytes"},
        {"claims nothing", stream, 0, "it inflates to more than its 0 bytes"},
        {"is cut short", stream.substr(0, stream.size() / 2), 3000, "its zlib stream is cut short after "},
        {"is cut before its check value", stream.substr(0, stream.size() - 2), 3000, "its zlib stream is cut short after 3000 of its 3000 bytes"},
        {"is no zlib stream", std::string(40, 'Z'), 3000, "its data does not inflate \\(incorrect header check\\)"},
        {"has a wrong check value", stream.substr(0, stream.size() - 1) + char(stream.back() ^ 1), 3000,
         "its data does not inflate \\(incorrect data check\\)"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        writeOneEntryArchive("bad.wad", "a.txt", damage.stored, damage.claim);
        FileManager files;
        files.useWad(u"bad.wad");
        const WadFile::Entry entry = files.directory.at(u"a.txt");
        const std::string bytes = readFileBytes("bad.wad");
        MemoryReadStream image(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        std::vector<uint8_t> out;
        WString reason;
        EXPECT_FALSE(WadFile::readEntry(image, entry, out, reason));
        // A refused entry leaves nothing in the output buffer.
        EXPECT_TRUE(out.empty());
        // The same damage through open ends the process with the archive's report, naming the
        // archive, the entry and the reason.
        EXPECT_EXIT(delete files.open(nullptr, u"a.txt"), testing::ExitedWithCode(255),
                    std::string("WAD bad\\.wad is damaged: entry 'a\\.txt' cannot be read: ") + damage.reason);
    }
    // The same stream with its true size is taken.
    writeOneEntryArchive("good.wad", "a.txt", stream, 3000);
    FileManager files;
    files.useWad(u"good.wad");
    EXPECT_EQ(readAll(files, "a.txt"), text);
}

// A directory may claim an unpacked size up to about a thousand times what an entry stores, as
// deflate allows. Such a claim on data that holds far less was once taken whole before inflating:
// 1.6 GB of memory, and under a memory limit an abort with a crash dump. It is found as the data
// is inflated, in little memory, and ends in the archive's own report.
TEST(WadArchiveDeathTest, ASizeClaimBeyondTheDataEndsInTheArchivesReportInLittleMemory) {
    // The threadsafe style re-runs the test binary in the child, so the memory limit starts from a
    // fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FileTestEnvironment env;
    // 3 << 19 is 1572864 bytes, the true unpacked size in the report. Level 0 keeps the stored
    // size close to that.
    const std::string data = incompressible(3 << 19, 3);
    const std::string stored = zlibStream(data, 0);
    const int32_t claim = static_cast<int32_t>(stored.size() * 1032);  // the most the directory lets pass: 1.6 GB
    for (const GameArchive& game : gameArchives) {
        SCOPED_TRACE(game.archive);
        writeOneEntryArchive(game.archive, game.entry, stored, claim);
        // The crash dump is removed first, so its absence afterward shows this run made none.
        std::filesystem::remove(wideToUtf8(getCrashDumpPath()));
        const std::string report = std::string(game.pattern) + "it inflates to 1572864 bytes, not " + std::to_string(claim);
        // The child gets 256 MiB of headroom, far less than the 1.6 GB claim, so taking the claim
        // whole would fail.
        EXPECT_EXIT(loadWithLimitedMemory(env.files(), game, size_t(256) << 20), testing::ExitedWithCode(255), report);
        expectNoCrashDumpButTheReportInTheCrashLog("bytes, not " + std::to_string(claim) + ".");
    }
}

// An entry that really is larger than memory allows is reported like damage: the program ends
// with the archive's report, not with an abort and a crash dump. Stored entries are read whole
// into memory too (here from a sparse file).
TEST(WadArchiveDeathTest, AnEntryMemoryCannotHoldEndsInTheArchivesReportNotACrash) {
    if (testsUnderAddressSanitizer) GTEST_SKIP() << "AddressSanitizer's operator new ends the process instead of throwing when memory runs out";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FileTestEnvironment env;
    // 128 << 20 is 134217728 bytes, the size named in both reports.
    const int32_t size = 128 << 20;
    const std::string zeros = zeroStream(size_t(size));
    for (const GameArchive& game : gameArchives) {
        SCOPED_TRACE(game.archive);
        // A compressed entry whose true size is too large for 32 MiB of headroom must end in the
        // inflation report.
        writeOneEntryArchive(game.archive, game.entry, zeros, size);
        std::filesystem::remove(wideToUtf8(getCrashDumpPath()));
        EXPECT_EXIT(loadWithLimitedMemory(env.files(), game, size_t(32) << 20), testing::ExitedWithCode(255),
                    std::string(game.pattern) + "there is not enough memory to inflate its 134217728 bytes");
        expectNoCrashDumpButTheReportInTheCrashLog("there is not enough memory to inflate its 134217728 bytes.");

        // The same size stored as it is: no stored bytes are written, but the stored size field
        // claims all of them.
        writeOneEntryArchive(game.archive, game.entry, "", size, size);
        // Extending the file to the claimed length gives a sparse file, so the disk holds little
        // while the read still needs the full size in memory.
        std::filesystem::resize_file(game.archive, 104 + size_t(size));  // stored as it is: the claim is the data
        EXPECT_EXIT(loadWithLimitedMemory(env.files(), game, size_t(32) << 20), testing::ExitedWithCode(255),
                    "Failed to read file 'gfx/system/[a-z]+\\.tga': there is not enough memory for its 134217728 bytes");
        expectNoCrashDumpButTheReportInTheCrashLog("there is not enough memory for its 134217728 bytes.");
    }
}

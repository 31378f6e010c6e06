/*
 * Tests MemoryImageFile's TGA, BMP and JPG readers and writers, the reasons they give when they
 * refuse data, its pixel operations and its count of resident image bytes. Pattern pictures are
 * saved through the class's own writers and then read back as raw bytes, so that single header
 * fields can be changed. encodeJpeg drives libjpeg directly to make colour spaces and codings the
 * class's writer does not, and claimJpegSize changes only the frame size. Fatal refusals run in
 * child processes, some with the program's crash handler and capped memory, and then the report
 * and the absence of a crash dump are checked. Loads from a path need DiskFiles in scope.
 */
#include "media/MemoryImageFile.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FileTestEnvironment.h"
#include "engine/Product.h"
#include "engine/Stream.h"
#include "media/AudioEnvironment.h"
#include "media/Sound.h"
#include "media/SoundStream.h"
#include "platform/AudioLibrary.h"
#include "platform/CrashHandler.h"
#include "support/MemoryLimit.h"
#include "support/TestFolder.h"

namespace {

// An engine object with a FileManager that reads from disk, which file images are read through.
struct DiskFiles : FileTestEnvironment {
    // Set for the object's whole life, so that every load from a path inside the test goes to the
    // disk.
    DiskFiles() { files().bForceDisk = true; }
};

// Each channel depends on x and y in its own way, so a swapped row, column or channel shows, and
// alpha varies as well, so it is checked too. For example, (1,0) gives alpha 37 (0x25), red 5,
// green 0 and blue 1, which is 0x25050001.
UColor patternPixel(int x, int y) {
    return (UColor((x * 37 + y * 11) & 0xFF) << 24) | (UColor((x * 5) & 0xFF) << 16) | (UColor((y * 7) & 0xFF) << 8) |
           UColor((x + y) & 0xFF);
}

// Pixels are stored row-major from the top row, at index y * w + x, which is the layout 'at' reads
// back.
std::unique_ptr<MemoryImageFile> patternImage(int w, int h) {
    auto image = std::make_unique<MemoryImageFile>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image->pImageData[y * w + x] = patternPixel(x, y);
    return image;
}

// The index is computed in size_t, so the product of row and width cannot overflow int even for
// the largest pictures.
UColor at(const MemoryImageFile& image, int x, int y) { return image.pImageData[size_t(y) * size_t(image.width) + size_t(x)]; }

// Writes little-endian, as the TGA and BMP headers store their fields; 0xFFFC at 12 becomes the
// bytes FC FF.
void putU16(std::string& s, size_t at, uint32_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}
// Writes the low half first, so the four bytes come out little-endian.
void putU32(std::string& s, size_t at, uint32_t v) {
    putU16(s, at, v);
    putU16(s, at + 2, v >> 16);
}

// Goes through saveTGA, so a test edits exactly what the writer produces; a failed save is
// recorded, and whatever was read is still returned.
std::string tgaBytes(int w, int h) {
    TestFolder folder("tga");
    auto image = patternImage(w, h);
    EXPECT_TRUE(image->saveTGA(folder.wfile("a.tga")));
    return readFileBytes(folder.file("a.tga"));
}

std::string bmpBytes(int w, int h) {
    TestFolder folder("bmp");
    auto image = patternImage(w, h);
    EXPECT_TRUE(image->saveBMP(folder.wfile("a.bmp")));
    return readFileBytes(folder.file("a.bmp"));
}

// How a test JPG is coded: Huffman (baseline or progressive) or arithmetic; a flat grey picture
// or a gradient.
struct JpegCoding {
    // When set, every sample keeps the 0x80 the row starts with.
    bool flat = false;
    bool arithmetic = false;
    bool progressive = false;
};

// Encodes a JPG with libjpeg directly, in any input colour space.
std::string encodeJpeg(int w, int h, int components, J_COLOR_SPACE space, JpegCoding coding = {}) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows the output buffer itself; the caller releases it with free,
    // which happens after the copy below.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // The defaults depend on in_color_space, so that is set first. arith_code and the progression
    // are set after the defaults, because jpeg_set_defaults would reset them.
    jpeg_set_defaults(&cinfo);
    cinfo.arith_code = coding.arithmetic ? TRUE : FALSE;
    if (coding.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(w) * components, 0x80);
    while (cinfo.next_scanline < cinfo.image_height) {
        if (!coding.flat)
            for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<unsigned char>(i * 3 + cinfo.next_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The bytes are copied out before the libjpeg buffer is freed.
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    free(buffer);
    return bytes;
}

// A flat grey picture, coded as the flags say: Huffman (baseline or progressive) or arithmetic.
std::string flatJpeg(int w, int h, bool arithmetic, bool progressive = false) {
    return encodeJpeg(w, h, 3, JCS_RGB, {true, arithmetic, progressive});
}

// The JPG with another size in its frame header; its data stays as it was.
std::string claimJpegSize(std::string bytes, int w, int h) {
    // Starts after the SOI marker and looks for the first start-of-frame marker, 0xC0 to 0xCA
    // without DHT (0xC4) and 0xC8. Its big-endian height sits at offsets 5-6 and its width at 7-8
    // from the 0xFF. The bound keeps offset 8 inside the string.
    for (size_t i = 2; i + 9 < bytes.size(); ++i) {
        const uint8_t marker = uint8_t(bytes[i + 1]);
        if (uint8_t(bytes[i]) == 0xFF && marker >= 0xC0 && marker <= 0xCA && marker != 0xC4 && marker != 0xC8) {
            bytes[i + 5] = char(h >> 8);
            bytes[i + 6] = char(h);
            bytes[i + 7] = char(w >> 8);
            bytes[i + 8] = char(w);
            return bytes;
        }
    }
    // A non-fatal failure, so the caller still gets the unchanged bytes and the test goes on.
    ADD_FAILURE() << "no frame header";
    return bytes;
}

// Any format other than "tga" or "bmp" goes to the JPG reader. loadFlags is set before the read,
// so FLAG_HEADER_ONLY applies to it. A refusal must leave the image empty, with no pixels and a
// size of 0 by 0.
bool readAs(const std::string& format, const std::string& bytes, WString& reason, uint32_t flags = 0) {
    MemoryImageFile image(0, 0);
    image.loadFlags = flags;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const bool ok = format == "tga"   ? image.readTGA(data, bytes.size(), reason)
                    : format == "bmp" ? image.readBMP(data, bytes.size(), reason)
                                      : image.readJPG(data, bytes.size(), reason);
    if (!ok) {
        EXPECT_EQ(image.pImageData, nullptr);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
    }
    return ok;
}

}  // namespace

TEST(MemoryImageFile, TgaRoundTripIsExactAndBottomUp) {
    DiskFiles disk;
    TestFolder folder("img");
    auto image = patternImage(7, 5);
    ASSERT_TRUE(image->saveTGA(folder.wfile("shot.tga")));
    const std::string bytes = readFileBytes(folder.file("shot.tga"));
    // The file is an 18-byte header followed by 4 bytes per pixel, with no footer and no padding.
    ASSERT_EQ(bytes.size(), 18u + 7 * 5 * 4);
    // In the TGA header, image type 2 is uncompressed true colour, and byte 16 is the depth.
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[16], 32);
    // The descriptor gives 8 alpha bits with bit 5 clear, so the origin is bottom-left; the
    // "top-down" refusal case below sets that bit.
    EXPECT_EQ(bytes[17], 0x08);
    // The first stored row is the bottom image row.
    const UColor firstStored = uint8_t(bytes[18]) | uint8_t(bytes[19]) << 8 | uint8_t(bytes[20]) << 16 | UColor(uint8_t(bytes[21])) << 24;
    // Pixels are stored as B, G, R and A, so the little-endian word is the UColor. With height 5,
    // the bottom row is y = 4.
    EXPECT_EQ(firstStored, patternPixel(0, 4));

    MemoryImageFile loaded(0, folder.wfile("shot.tga"));
    ASSERT_EQ(loaded.width, 7);
    ASSERT_EQ(loaded.height, 5);
    // Alpha survives the TGA round trip, so the loaded pixels must equal the pattern exactly.
    EXPECT_TRUE(loaded.bHasAlpha);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(at(loaded, x, y), patternPixel(x, y)) << x << "," << y;
}

TEST(MemoryImageFile, BmpRoundTripPadsRowsForAnyWidth) {
    DiskFiles disk;
    TestFolder folder("img");
    for (int w : {1, 2, 3, 4, 5, 3000}) {
        auto image = patternImage(w, 3);
        const std::string path = folder.file("w" + std::to_string(w) + ".bmp");
        ASSERT_TRUE(image->saveBMP(utf8ToWide(path)));
        // Rows hold 3 bytes per pixel, padded to a multiple of 4: width 5 gives 15 bytes, rounded
        // to 16, and width 3000 gives 9000, which is kept as it is.
        const size_t rowBytes = (size_t(w) * 3 + 3) / 4 * 4;
        const std::string bytes = readFileBytes(path);
        // 54 bytes of file and information headers, then three padded rows.
        ASSERT_EQ(bytes.size(), 54 + rowBytes * 3) << w;
        EXPECT_EQ(bytes.substr(0, 2), "BM");

        MemoryImageFile loaded(0, utf8ToWide(path));
        ASSERT_EQ(loaded.width, w);
        ASSERT_EQ(loaded.height, 3);
        EXPECT_FALSE(loaded.bHasAlpha);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(at(loaded, x, y), patternPixel(x, y) | 0xFF000000u) << w << ":" << x << "," << y;
    }
}

TEST(MemoryImageFile, JpgRoundTripKeepsTheColoursClose) {
    DiskFiles disk;
    TestFolder folder("img");
    MemoryImageFile image(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            image.pImageData[y * 64 + x] = 0x40000000u | UColor(x * 4) << 16 | UColor(y * 5) << 8 | UColor(128);
    ASSERT_TRUE(image.saveJPG(95, folder.wfile("crash.jpg")));
    MemoryImageFile loaded(0, folder.wfile("crash.jpg"));
    ASSERT_EQ(loaded.width, 64);
    ASSERT_EQ(loaded.height, 48);
    EXPECT_FALSE(loaded.bHasAlpha);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const UColor p = at(loaded, x, y);
            EXPECT_EQ(p >> 24, 0xFFu);
            // JPG is lossy, so each channel is allowed 6 levels of error at quality 95.
            EXPECT_NEAR(int((p >> 16) & 0xFF), x * 4, 6);
            EXPECT_NEAR(int((p >> 8) & 0xFF), y * 5, 6);
            EXPECT_NEAR(int(p & 0xFF), 128, 6);
        }
}

// Pictures larger than any the game ships (several megapixels) decode whole and in place.
TEST(MemoryImageFile, JpgOfSeveralMegapixelsDecodesWhole) {
    DiskFiles disk;
    TestFolder folder("img");
    const int w = 2560, h = 1600;
    MemoryImageFile image(w, h);
    // Flat blocks of 256 x 160 pixels, each of its own colour, so that JPG keeps them close.
    auto block = [](int x, int y) { return 0xFF000000u | UColor((x / 256) * 25) << 16 | UColor((y / 160) * 25) << 8 | 0x60u; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.pImageData[size_t(y) * w + x] = block(x, y);
    ASSERT_TRUE(image.saveJPG(90, folder.wfile("big.jpg")));
    MemoryImageFile loaded(0, folder.wfile("big.jpg"));
    ASSERT_EQ(loaded.width, w);
    ASSERT_EQ(loaded.height, h);
    // Samples sit at the block centres, 128 and 80 pixels in, away from the edges where JPG blurs
    // neighbouring blocks.
    for (int y = 80; y < h; y += 160)
        for (int x = 128; x < w; x += 256) {
            const UColor p = at(loaded, x, y), q = block(x, y);
            for (int shift : {16, 8, 0}) EXPECT_NEAR(int((p >> shift) & 0xFF), int((q >> shift) & 0xFF), 4) << x << "," << y;
        }
}

TEST(MemoryImageFile, WritersReportAFileThatCannotBeOpened) {
    auto image = patternImage(2, 2);
    const WString path = u"/nonexistent-folder/x";
    // Each writer reports that it cannot open the file by returning false; none of them ends the
    // process.
    EXPECT_FALSE(image->saveTGA(path + u".tga"));
    EXPECT_FALSE(image->saveBMP(path + u".bmp"));
    EXPECT_FALSE(image->saveJPG(60, path + u".jpg"));
}

TEST(MemoryImageFile, DamagedOrUnsupportedFilesAreRefusedWithAReason) {
    const std::string tga = tgaBytes(4, 3);
    const std::string bmp = bmpBytes(5, 3);
    // These reads go through readAs on bytes in memory, so no FileManager or DiskFiles is needed.
    const std::string jpg = encodeJpeg(16, 8, 3, JCS_RGB);
    struct Case {
        const char* name;
        std::string format;
        std::function<std::string()> bytes;
        std::u16string reason;
    };
    // Each case builds its bytes only when it runs, from the intact files above. Reasons are
    // matched as substrings, so a message may go on with details after the text given.
    const std::vector<Case> cases = {
        {"tga empty", "tga", [] { return std::string(); }, u"TGA header is short."},
        {"tga header cut", "tga", [&] { return tga.substr(0, 17); }, u"TGA header is short."},
        {"tga rle", "tga", [&] { auto s = tga; s[2] = 10; return s; }, u"TGA is compressed."},
        {"tga 24 bit", "tga", [&] { auto s = tga; s[16] = 24; return s; }, u"TGA depth is not 32 bits"},
        {"tga top-down", "tga", [&] { auto s = tga; s[17] = 0x28; return s; }, u"TGA is flipped vertically."},
        {"tga negative width", "tga", [&] { auto s = tga; putU16(s, 12, 0xFFFC); return s; }, u"TGA size is out of range"},
        {"tga zero height", "tga", [&] { auto s = tga; putU16(s, 14, 0); return s; }, u"TGA size is out of range"},
        {"tga huge", "tga", [&] { auto s = tga; putU16(s, 12, 30000); putU16(s, 14, 30000); return s; }, u"TGA size is out of range"},
        {"tga pixels cut", "tga", [&] { return tga.substr(0, tga.size() - 1); }, u"TGA pixel data is short"},
        {"tga taller than data", "tga", [&] { auto s = tga; putU16(s, 14, 4); return s; }, u"TGA pixel data is short"},
        {"bmp header cut", "bmp", [&] { return bmp.substr(0, 29); }, u"BMP header is short."},
        {"bmp header cut after the depth", "bmp", [&] { return bmp.substr(0, 53); }, u"BMP pixel data is short"},
        {"bmp 32 bit", "bmp", [&] { auto s = bmp; putU16(s, 28, 32); return s; }, u"Only 24-bit BMPs are supported."},
        {"bmp top-down", "bmp", [&] { auto s = bmp; putU32(s, 22, uint32_t(-3)); return s; }, u"BMP rows run top-down."},
        {"bmp negative width", "bmp", [&] { auto s = bmp; putU32(s, 18, uint32_t(-5)); return s; }, u"BMP size is out of range"},
        {"bmp huge", "bmp", [&] { auto s = bmp; putU32(s, 18, 0x7FFFFFFF); return s; }, u"BMP size is out of range"},
        {"bmp pixels cut", "bmp", [&] { return bmp.substr(0, bmp.size() - 1); }, u"BMP pixel data is short"},
        {"bmp offset past end", "bmp", [&] { auto s = bmp; putU32(s, 10, 0xFFFFFFF0u); return s; }, u"BMP pixel data is short"},
        {"bmp offset at the end", "bmp", [&] { auto s = bmp; putU32(s, 10, uint32_t(s.size())); return s; }, u"BMP pixel data is short"},
        {"bmp rows past the end", "bmp", [&] { auto s = bmp; putU32(s, 10, 55); return s; }, u"BMP pixel data is short"},
        {"jpg empty", "jpg", [] { return std::string(); }, u"JPG data is empty."},
        {"jpg cut", "jpg", [&] { return jpg.substr(0, jpg.size() / 2); }, u"JPG data ends early."},
        {"jpg not a jpg", "jpg", [&] { return tga; }, u"Not a JPEG file"},
        {"jpg greyscale", "jpg", [] { return encodeJpeg(8, 8, 1, JCS_GRAYSCALE); }, u"Not implemented (greyscale JPG)."},
        {"jpg cmyk", "jpg", [] { return encodeJpeg(8, 8, 4, JCS_CMYK); }, u"Not implemented (JPG is not RGB)."},
        {"jpg huge", "jpg", [&] { return claimJpegSize(jpg, 65535, 65535); }, u"Maximum supported image dimension is 65500 pixels"},
        // libjpeg would make up the pixels the data lacks; 256 MB of them here, from 600 bytes.
        {"jpg claims far more than its data holds", "jpg", [&] { return claimJpegSize(jpg, 16384, 4096); },
         u"JPG data is too short for its size (16384x4096, "},
        {"jpg claims more than its data holds", "jpg", [&] { return claimJpegSize(jpg, 1024, 1024); },
         u"JPG data is too short for its size (1024x1024, "},
        {"progressive jpg claims more than its data holds", "jpg",
         [] { return claimJpegSize(flatJpeg(64, 64, false, true), 4096, 4096); }, u"JPG data is too short for its size (4096x4096, "},
    };
    // EXPECT rather than ASSERT, so every case runs and reports even after one fails.
    for (const Case& c : cases) {
        WString reason;
        EXPECT_FALSE(readAs(c.format, c.bytes(), reason)) << c.name;
        EXPECT_NE(reason.find(c.reason), WString::npos) << c.name << ": " << wideToUtf8(reason);
    }
    // The intact files are accepted.
    WString reason;
    EXPECT_TRUE(readAs("tga", tga, reason));
    EXPECT_TRUE(readAs("bmp", bmp, reason));
    EXPECT_TRUE(readAs("jpg", jpg, reason));
    // Flat pictures of a megapixel in little data, as the two codings allow: Huffman spends a bit
    // or two on every block, arithmetic coding next to nothing.
    for (const bool arithmetic : {false, true}) {
        for (const bool progressive : {false, true}) {
            const std::string flat = flatJpeg(1024, 1024, arithmetic, progressive);
            EXPECT_TRUE(readAs("jpg", flat, reason)) << arithmetic << progressive << ": " << wideToUtf8(reason);
            EXPECT_TRUE(readAs("jpg", flat, reason, MemoryImageFile::FLAG_HEADER_ONLY)) << arithmetic << progressive;
        }
    }
}

// The BMP reader reads the pixel-data offset, the size and the depth; the "BM" signature, the
// information header's size and the compression field are not examined.
TEST(MemoryImageFile, BmpReaderExaminesNeitherSignatureNorHeaderSizeNorCompression) {
    const std::string bmp = bmpBytes(5, 3);
    struct Case {
        const char* name;
        std::function<void(std::string&)> change;
    };
    // In the BMP header, byte 14 holds the information header's size and byte 30 the compression.
    // The pixels must come out the same whatever these hold.
    const Case cases[] = {
        {"no signature", [](std::string& s) { s[0] = 'X'; s[1] = 'Y'; }},
        {"zero signature", [](std::string& s) { s[0] = 0; s[1] = 0; }},
        {"12-byte information header", [](std::string& s) { putU32(s, 14, 12); }},
        {"no information header size", [](std::string& s) { putU32(s, 14, 0); }},
        {"run-length compression", [](std::string& s) { putU32(s, 30, 1); }},
        {"bit-field compression", [](std::string& s) { putU32(s, 30, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = bmp;
        c.change(bytes);
        MemoryImageFile image(0, 0);
        WString reason;
        ASSERT_TRUE(image.readBMP(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), reason)) << wideToUtf8(reason);
        ASSERT_EQ(image.width, 5);
        ASSERT_EQ(image.height, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(at(image, x, y), patternPixel(x, y) | 0xFF000000u) << x << "," << y;
    }

    // Read from a file, such a picture loads (it is not a fatal refusal).
    DiskFiles disk;
    TestFolder folder("img");
    std::string bytes = bmp;
    bytes[0] = 'X';
    putU32(bytes, 14, 12);
    putU32(bytes, 30, 1);
    writeFileBytes(folder.file("odd.bmp"), bytes);
    MemoryImageFile loaded(0, folder.wfile("odd.bmp"));
    ASSERT_EQ(loaded.width, 5);
    EXPECT_EQ(at(loaded, 4, 2), patternPixel(4, 2) | 0xFF000000u);

    // The pixels may start wherever the offset says, even right behind the fields read: a header
    // of 30 bytes and one pixel of 3 bytes and its padding.
    std::string shortest(34, '\0');
    putU32(shortest, 10, 30);
    putU32(shortest, 18, 1);
    putU32(shortest, 22, 1);
    putU16(shortest, 28, 24);
    shortest[30] = 0x33;
    shortest[31] = 0x22;
    shortest[32] = 0x11;
    MemoryImageFile one(0, 0);
    WString reason;
    ASSERT_TRUE(one.readBMP(reinterpret_cast<const uint8_t*>(shortest.data()), shortest.size(), reason)) << wideToUtf8(reason);
    // The B, G, R bytes 33, 22, 11 are read as 0x112233, with alpha 0xFF added.
    EXPECT_EQ(at(one, 0, 0), 0xFF112233u);
}

TEST(MemoryImageFile, HeaderOnlyReadsSizeWithoutPixels) {
    const int32_t before = residentImageBytes;
    // BMP is not among the formats tried. TGA reports alpha and JPG does not, even without pixels.
    for (const std::string& format : {std::string("tga"), std::string("jpg")}) {
        const std::string bytes = format == "tga" ? tgaBytes(9, 4) : encodeJpeg(9, 4, 3, JCS_RGB);
        MemoryImageFile image(0, 0);
        image.loadFlags = MemoryImageFile::FLAG_HEADER_ONLY;
        WString reason;
        ASSERT_TRUE(format == "tga" ? image.readTGA(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), reason)
                                    : image.readJPG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), reason));
        EXPECT_EQ(image.width, 9);
        EXPECT_EQ(image.height, 4);
        EXPECT_EQ(image.bHasAlpha, format == "tga");
        EXPECT_EQ(image.pImageData, nullptr);
        // No pixel buffer is made, so the count of resident bytes does not move.
        EXPECT_EQ(residentImageBytes, before);
    }
}

TEST(MemoryImageFile, ReaderIsChosenByTheFirstMatchingExtensionTest) {
    DiskFiles disk;
    TestFolder folder("img");
    // TGA bytes under a name that contains ".tga" and ends in ".bmp". The width of 3 and the alpha
    // show that the TGA reader took the file.
    writeFileBytes(folder.file("a.tga.bmp"), tgaBytes(3, 2));
    MemoryImageFile image(0, folder.wfile("a.tga.bmp"));
    EXPECT_EQ(image.width, 3);
    EXPECT_TRUE(image.bHasAlpha);
}

TEST(MemoryImageFileDeathTest, UnknownExtensionIsFatal) {
    DiskFiles disk;
    TestFolder folder("img");
    // An uppercase extension matches no reader, so the match is case-sensitive, and the load ends
    // the process with 255.
    writeFileBytes(folder.file("a.TGA"), tgaBytes(3, 2));
    EXPECT_EXIT(MemoryImageFile(0, folder.wfile("a.TGA")), testing::ExitedWithCode(255), "");
}

TEST(MemoryImageFileDeathTest, DamagedFileIsFatalWhenLoaded) {
    DiskFiles disk;
    TestFolder folder("img");
    const std::pair<std::string, std::string> files[] = {
        {"a.tga", tgaBytes(3, 2)}, {"a.bmp", bmpBytes(3, 2)}, {"a.jpg", encodeJpeg(16, 16, 3, JCS_RGB)}};
    for (const auto& [name, bytes] : files) {
        // Each file is cut by 8 bytes, so every format ends short of its data; a refusal on a load
        // from a path is fatal, unlike readAs's returned reason.
        writeFileBytes(folder.file(name), bytes.substr(0, bytes.size() - 8));
        EXPECT_EXIT(MemoryImageFile(0, folder.wfile(name)), testing::ExitedWithCode(255), "") << name;
    }
    writeFileBytes(folder.file("grey.jpg"), encodeJpeg(8, 8, 1, JCS_GRAYSCALE));
    EXPECT_EXIT(MemoryImageFile(0, folder.wfile("grey.jpg")), testing::ExitedWithCode(255), "");
    EXPECT_EXIT(MemoryImageFile(0, folder.wfile("missing.tga")), testing::ExitedWithCode(255), "");
}

namespace {

// What a texture does with a picture file, in a child with the crash handler the program
// installs and 'headroom' bytes of memory left (but under AddressSanitizer): decode it.
[[noreturn]] void decodeWithLimitedMemory(const WString& path, size_t headroom) {
    // The handler is installed as the program installs it, so an abort would leave a crash dump
    // for the check that follows.
    platform::installCrashHandler(wideToUtf8(getCrashDumpPath()), "VeskDiruzuri");
    if (!testsUnderAddressSanitizer) limitAddressSpace(headroom);
    MemoryImageFile image(0, path);
    // _Exit skips destructors and exit handlers. Exit code 0 means only that the load returned; a
    // refusal ends the process with 255 inside the load.
    std::_Exit(0);
}

void expectTheReportAndNoCrashDump(const std::string& report) {
    // The dump must be absent, so the caller removes any old one before starting the child.
    EXPECT_FALSE(std::filesystem::exists(wideToUtf8(getCrashDumpPath()))) << "a refused picture is no crash";
    const std::string crashLog = readFileBytes(wideToUtf8(getCrashLogPath()));
    // On failure, only the last 2000 characters of the crash log are printed.
    EXPECT_NE(crashLog.find(report), std::string::npos) << crashLog.substr(crashLog.size() > 2000 ? crashLog.size() - 2000 : 0);
}

}  // namespace

// A picture whose header claims far more pixels than its data holds is refused before memory is
// taken for them, with the reader's fatal report. A few hundred bytes once took 256 MB, and where
// memory was short the program ended in an abort and a crash dump.
TEST(MemoryImageFileDeathTest, AClaimBeyondTheDataIsRefusedInLittleMemory) {
    // In this style, the child re-runs the test binary, limited to this one test, instead of
    // forking the parent as it stands.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DiskFiles disk;
    TestFolder folder("img");
    writeFileBytes(folder.file("claim.jpg"), claimJpegSize(encodeJpeg(16, 8, 3, JCS_RGB), 16384, 4096));
    std::filesystem::remove(wideToUtf8(getCrashDumpPath()));
    // The claimed size is 16384 x 4096 x 4 bytes, 256 MB of pixels, far beyond the 64 MB left to
    // the child. The refusal must come before any of that memory is asked for.
    EXPECT_EXIT(decodeWithLimitedMemory(folder.wfile("claim.jpg"), size_t(64) << 20), testing::ExitedWithCode(255),
                "JPG data is too short for its size \\(16384x4096, ");
    expectTheReportAndNoCrashDump("JPG data is too short for its size (16384x4096, ");
}

// A true picture larger than memory allows is refused like a damaged one: the reader's fatal
// report, not an abort on std::bad_alloc with a crash dump.
TEST(MemoryImageFileDeathTest, APictureMemoryCannotHoldIsRefusedNotACrash) {
    if (testsUnderAddressSanitizer) GTEST_SKIP() << "AddressSanitizer's operator new ends the process instead of throwing when memory runs out";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DiskFiles disk;
    TestFolder folder("img");
    // Each picture is 32 MB of pixels, at 4 bytes each.
    const int w = 4096, h = 2048;
    // Uncompressed pictures of zeros: a header, then the rest of the file left sparse.
    std::string tga(18, '\0');
    tga[2] = 2;
    putU16(tga, 12, w);
    putU16(tga, 14, h);
    tga[16] = 32;
    writeFileBytes(folder.file("big.tga"), tga);
    // The file is extended with zeros to its full 32 MB of pixel data plus the header.
    std::filesystem::resize_file(folder.file("big.tga"), 18 + size_t(w) * h * 4);
    std::string bmp(54, '\0');
    // Pixel offset 54, positive height (bottom-up) and 24 bits, so the reader accepts the header;
    // resize_file then adds 24 MB of zero rows.
    putU32(bmp, 10, 54);
    putU32(bmp, 18, w);
    putU32(bmp, 22, h);
    putU16(bmp, 28, 24);
    writeFileBytes(folder.file("big.bmp"), bmp);
    std::filesystem::resize_file(folder.file("big.bmp"), 54 + size_t(w) * h * 3);
    // The arithmetic coding of a flat picture stays small, so most of the memory could go to
    // pixels.
    writeFileBytes(folder.file("big.jpg"), flatJpeg(w, h, true));
    struct Case {
        const char* file;
        // TGA: a 32 MB file fits in 48 MB, but not with 32 MB of pixels as well; BMP: 24 + 32 = 56
        // MB; JPG: the 32 MB of pixels alone exceed 16 MB.
        size_t headroom;  // room for the file's bytes, not for its pixels as well
        const char* report;
    } cases[] = {
        {"big.tga", size_t(48) << 20, "TGA of 4096x2048 pixels does not fit in memory."},
        {"big.bmp", size_t(48) << 20, "BMP of 4096x2048 pixels does not fit in memory."},
        {"big.jpg", size_t(16) << 20, "JPG of 4096x2048 pixels does not fit in memory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::filesystem::remove(wideToUtf8(getCrashDumpPath()));
        EXPECT_EXIT(decodeWithLimitedMemory(folder.wfile(c.file), c.headroom), testing::ExitedWithCode(255), c.report);
        expectTheReportAndNoCrashDump(c.report);
    }
    // With the memory, the same pictures decode.
    for (const char* file : {"big.tga", "big.bmp", "big.jpg"}) {
        // Without the limit, and in this process, each picture decodes at full size.
        MemoryImageFile image(0, folder.wfile(file));
        EXPECT_EQ(image.width, w) << file;
        EXPECT_EQ(image.height, h) << file;
    }
}

namespace {

// The pattern that matches the text as it is (POSIX extended).
std::string literally(const std::string& text) {
    std::string pattern;
    for (const char c : text) {
        // Every ERE metacharacter gets a backslash, so "(reading" becomes "\(reading" and
        // EXPECT_EXIT's regex matches the text as written.
        if (std::string_view(".[]()*+?{}|^$\\").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// A child loads one file the way the game does, the picture's or the sound's own way, through the
// engine's FileManager (no test hooks in the way) on the library's silent device.
[[noreturn]] void loadTheWayTheGameDoes(const std::string& kind, const WString& name) {
    // With the hooks cleared, the reads go through the engine's FileManager and so reach the
    // archive.
    AudioEnvironment::readFileHook = nullptr;
    AudioEnvironment::verifyFileHook = nullptr;
    AudioEnvironment::delayedLoadHook = nullptr;
    AudioEnvironment::createWadHook = nullptr;
    if (kind == "picture") {
        MemoryImageFile image(0, name);
    } else {
        // Device 0 in BASS is the no-sound device, so sound loading works without audio hardware.
        BASS_Init(0, 22050, 0, nullptr, nullptr);
        if (kind == "sound") Sound sound(0, 1, name);
        else SoundStream music(0, name);
    }
    // Reached only if the load returned, which the caller's expected exit code 255 rules out.
    std::_Exit(0);
}

}  // namespace

// A damaged picture or sound in an archive that is itself intact: the fatal report keeps the
// reader's own words and says which entry of which archive was being read.
TEST(MemoryImageFileDeathTest, ADamagedEntryOfAnIntactArchiveIsNamedWithItsArchive) {
    // The fast style forks, so the child starts with the archive already open in the parent's
    // FileManager.
    GTEST_FLAG_SET(death_test_style, "fast");
    FileTestEnvironment env;
    std::string tga = tgaBytes(4, 3), bmp = bmpBytes(5, 3);
    // Image type 10 is the run-length coded TGA, which the reader refuses; depth 32 makes the BMP
    // one it refuses too.
    tga[2] = 10;  // run-length coded
    putU16(bmp, 28, 32);
    const std::map<std::string, std::string> entries = {
        {"good.tga", tgaBytes(3, 2)},
        {"rle.tga", tga},
        {"deep.bmp", bmp},
        {"huge.jpg", claimJpegSize(encodeJpeg(16, 8, 3, JCS_RGB), 65500, 65500)},
        {"noise.ogg", "OggS but not really"},
    };
    {
        FileManager maker(true);
        maker.wadOutputFolder = u"";
        maker.useWad(u"art.wad");
        for (const auto& [name, bytes] : entries) {
            writeFileBytes(name, bytes);
            // Each entry is opened once through the maker, which puts it into art.wad; the reads
            // later on come from the archive alone.
            delete maker.open(nullptr, utf8ToWide(name));
        }
    }
    // Only the archive is left: what is read comes from it.
    for (const auto& entry : entries) std::filesystem::remove(entry.first);
    env.files().bUseWad = true;
    env.files().useWad(u"art.wad");
    {
        MemoryImageFile good(0, u"good.tga");
        // A good entry loads, so each failure below belongs to its entry and not to the archive.
        EXPECT_EQ(good.width, 3) << "the archive is intact";
    }

    const struct {
        const char* kind;
        const char* entry;
        const char* readersWords;
    } cases[] = {
        {"picture", "rle.tga", "TGA is compressed."},
        {"picture", "deep.bmp", "Only 24-bit BMPs are supported."},
        {"picture", "huge.jpg", "JPG size is out of range (65500x65500)."},
        {"sound", "noise.ogg", "BASS_ERROR_FILEFORM"},
        {"music", "noise.ogg", "BASS_ERROR_FILEFORM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.entry);
        // The whole line is matched literally, up to its newline: the reader's words, the entry
        // and the archive.
        EXPECT_EXIT(loadTheWayTheGameDoes(c.kind, utf8ToWide(c.entry)), testing::ExitedWithCode(255),
                    literally(std::string("Error: ") + c.readersWords + " (reading '" + c.entry + "' from 'art.wad')\n"));
    }
}

TEST(MemoryImageFile, ResidentBytesFollowPurgeAndUnpurge) {
    DiskFiles disk;
    TestFolder folder("img");
    patternImage(6, 4)->saveTGA(folder.wfile("p.tga"));
    const int32_t before = residentImageBytes;
    {
        MemoryImageFile file(0, folder.wfile("p.tga"));
        MemoryImageFile blank(5, 5);
        // The file image holds 6 x 4 x 4 = 96 bytes and the blank one 5 x 5 x 4 = 100.
        EXPECT_EQ(residentImageBytes, before + 6 * 4 * 4 + 5 * 5 * 4);
        // Device lost: the file image drops its pixels (size kept), the blank one keeps them.
        file.onQELmodeChange(2, 1);
        blank.onQELmodeChange(2, 1);
        EXPECT_EQ(file.pImageData, nullptr);
        EXPECT_EQ(file.width, 6);
        EXPECT_NE(blank.pImageData, nullptr);
        // Only the file image's 96 bytes are given back.
        EXPECT_EQ(residentImageBytes, before + 5 * 5 * 4);
        // Other mode changes leave the pixels alone.
        file.unpurge();
        file.onQELmodeChange(3, 2);
        ASSERT_NE(file.pImageData, nullptr);
        // unpurge decodes the file again, so the pixels equal the pattern and the 96 bytes are
        // counted again.
        EXPECT_EQ(at(file, 5, 3), patternPixel(5, 3));
        EXPECT_EQ(residentImageBytes, before + 6 * 4 * 4 + 5 * 5 * 4);
        // The pixels are back, but the file's bytes are not kept once they are decoded.
        EXPECT_FALSE(file.isLoaded());
    }
    // Both destructors give back everything they counted.
    EXPECT_EQ(residentImageBytes, before);
}

TEST(MemoryImageFile, HalveSizeDropsOddEdgesAndRoundsTheMeanDown) {
    const int32_t before = residentImageBytes;
    MemoryImageFile image(5, 3);
    // Clearing to 0 first makes every channel outside the two blocks known.
    image.clear(nullptr, false);
    // Block (0,0): channel values 1, 2, 2, 2 in every byte -> 1.
    image.pImageData[0] = 0x01010101u;
    image.pImageData[1] = 0x02020202u;
    image.pImageData[5] = 0x02020202u;
    image.pImageData[6] = 0x02020202u;
    // Block (1,0): mixed channels.
    image.pImageData[2] = 0xFF000010u;
    image.pImageData[3] = 0xFF000010u;
    image.pImageData[7] = 0x00FF0011u;
    image.pImageData[8] = 0x00000011u;
    // 5 x 3 becomes 2 x 1: column 4 and row 2 have no partner and are dropped.
    image.halveSize();
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 1);
    EXPECT_EQ(image.pImageData[0], 0x01010101u);
    // Per channel with the mean floored: alpha is (FF + FF + 0 + 0) / 4 = 127 (0x7F), red 255 / 4
    // = 63 (0x3F), green 0, and blue (0x10 + 0x10 + 0x11 + 0x11) / 4 = 66 / 4 = 16 (0x10).
    EXPECT_EQ(image.pImageData[1], 0x7F3F0010u);
    // The buffer is replaced by the smaller one, and only its 8 bytes are counted.
    EXPECT_EQ(residentImageBytes, before + 2 * 1 * 4);
}

TEST(MemoryImageFile, ClearFillsTheRectangleClippedToTheImage) {
    auto image = patternImage(4, 4);
    image->clear(nullptr, true);
    // Clearing with true fills the pixels with white at alpha 0; with false, they become 0.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(image->pImageData[i], 0x00FFFFFFu);
    const PixelRect rect{2, 1, 9, 9};  // left, top, bottom, right: runs past the image
    // Right and bottom are 9 and are clipped to 4, so columns 2-3 of rows 1-3 become 0.
    image->clear(&rect, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(at(*image, x, y), (x >= 2 && y >= 1) ? 0u : 0x00FFFFFFu) << x << "," << y;
}

TEST(MemoryImageFile, BlitCopiesTheSourceRectangleUnblended) {
    auto source = patternImage(6, 5);
    MemoryImageFile dest(8, 8);
    dest.clear(nullptr, true);
    const PixelRect rect{1, 2, 5, 4};  // columns 1-3, rows 2-4
    const PixelPoint point{4, 5};
    // The rectangle lands at (4,5), so destination x 4-6, y 5-7 takes source x 1-3, y 2-4. Pattern
    // alphas vary and are copied as they are, which shows there is no blending.
    dest.blit(source.get(), &rect, &point);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 4 && x < 7 && y >= 5 && y < 8;
            EXPECT_EQ(at(dest, x, y), inside ? patternPixel(x - 4 + 1, y - 5 + 2) : 0x00FFFFFFu) << x << "," << y;
        }
    // Whole source at the origin.
    dest.blit(source.get(), nullptr, nullptr);
    // Copied at the origin, the whole 6 x 5 source sets each destination pixel to the source pixel
    // with the same coordinates.
    EXPECT_EQ(at(dest, 5, 4), patternPixel(5, 4));
}

TEST(MemoryImageFileDeathTest, BlitOutsideEitherImageIsFatal) {
    auto source = patternImage(4, 4);
    MemoryImageFile dest(4, 4);
    // A right edge of 5 lies past the source's width of 4.
    const PixelRect tooWide{0, 0, 4, 5};
    const PixelRect small{0, 0, 2, 2};
    // A 2-pixel-wide rectangle placed at x = 3 would reach x = 5 in a 4-wide destination.
    const PixelPoint offEdge{3, 0};
    EXPECT_EXIT(dest.blit(source.get(), &tooWide, nullptr), testing::ExitedWithCode(255), "");
    EXPECT_EXIT(dest.blit(source.get(), &small, &offEdge), testing::ExitedWithCode(255), "");
}

TEST(MemoryImageFile, DitherKeepsTheTopBitsAndSpreadsTheError) {
    struct Case {
        void (MemoryImageFile::*dither)();
        UColor keptMask;
    };
    // Twelve bits keep the top 4 bits of each colour channel and fifteen bits keep the top 5, as
    // the masks show.
    for (const Case& c : {Case{&MemoryImageFile::ditherDiffusion12bpp, 0xF0F0F0u}, Case{&MemoryImageFile::ditherDiffusion15bpp, 0xF8F8F8u}}) {
        const int w = 64, h = 64;
        MemoryImageFile image(w, h);
        // A flat colour between two levels: truncation alone would give 0 in blue.
        for (int i = 0; i < w * h; ++i) image.pImageData[i] = UColor(i & 0xFF) << 24 | 0x00C06006u;
        (image.*c.dither)();
        double sumB = 0, sumG = 0, sumR = 0;
        for (int i = 0; i < w * h; ++i) {
            const UColor p = image.pImageData[i];
            EXPECT_EQ(p & 0x00FFFFFFu & ~c.keptMask, 0u);
            EXPECT_EQ(p >> 24, UColor(i & 0xFF));
            sumB += p & 0xFF;
            sumG += (p >> 8) & 0xFF;
            sumR += (p >> 16) & 0xFF;
        }
        // The tolerance allows for the error that falls off the image's edges.
        EXPECT_NEAR(sumB / (w * h), 6.0, 1.0);
        EXPECT_NEAR(sumG / (w * h), 0x60, 1.5);
        EXPECT_NEAR(sumR / (w * h), 0xC0, 1.5);
    }
}

TEST(MemoryImageFile, DitherWeightsAndRowCarryFollowTheWorkedExample) {
    // Blue 8 everywhere in a 2 x 2 image, 12 bits: the first row quantises to 0 and pushes its
    // error (8, then 8 + 56/16 = 11) on; the next row's first pixel gets 5/16 and 3/16 of them
    // plus what fell off both edges: (40 + 33 + 77 + 24) / 16 = 10, so 18 becomes 16.
    MemoryImageFile image(2, 2);
    for (int i = 0; i < 4; ++i) image.pImageData[i] = 0xFF000008u;
    image.ditherDiffusion12bpp();
    EXPECT_EQ(image.pImageData[0], 0xFF000000u);
    EXPECT_EQ(image.pImageData[1], 0xFF000000u);
    EXPECT_EQ(image.pImageData[2], 0xFF000010u);
    EXPECT_EQ(image.pImageData[3], 0xFF000000u);
}

TEST(MemoryImageFileDeathTest, AnImageWithoutItsPixelsIsNotWorkedOnOrWritten) {
    // The TGA is read with FLAG_HEADER_ONLY, which gives a valid size but no pixels.
    TestFolder folder("img");
    const std::string bytes = tgaBytes(4, 4);
    MemoryImageFile image(0, 0);
    image.loadFlags = MemoryImageFile::FLAG_HEADER_ONLY;
    WString reason;
    ASSERT_TRUE(image.readTGA(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), reason));
    ASSERT_EQ(image.pImageData, nullptr);
    // Writers report an image without pixels by returning false, while the pixel operations below
    // end the process.
    EXPECT_FALSE(image.saveTGA(folder.wfile("x.tga")));
    EXPECT_FALSE(image.saveBMP(folder.wfile("x.bmp")));
    EXPECT_FALSE(image.saveJPG(60, folder.wfile("x.jpg")));
    EXPECT_EXIT(image.halveSize(), testing::ExitedWithCode(255), "");
    EXPECT_EXIT(image.clear(nullptr, true), testing::ExitedWithCode(255), "");
    EXPECT_EXIT(image.ditherDiffusion12bpp(), testing::ExitedWithCode(255), "");
}

TEST(MemoryImageFile, DelayedImageDecodesOnFirstUnpurge) {
    DiskFiles disk;
    TestFolder folder("img");
    patternImage(3, 3)->saveTGA(folder.wfile("late.tga"));
    // Delayed loading must be enabled in the FileManager for FLAG_DELAYED to defer decoding.
    disk.files().bEnableDelayedLoad = true;
    const int32_t before = residentImageBytes;
    MemoryImageFile image(MemoryImageFile::FLAG_DELAYED, folder.wfile("late.tga"));
    EXPECT_EQ(image.pImageData, nullptr);
    // The constructor decodes nothing, so no bytes are counted until unpurge.
    EXPECT_EQ(residentImageBytes, before);
    image.unpurge();
    ASSERT_NE(image.pImageData, nullptr);
    EXPECT_EQ(at(image, 2, 1), patternPixel(2, 1));
    EXPECT_FALSE(image.isLoaded()) << "the file bytes go once the pixels are decoded";
}

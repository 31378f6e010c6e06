/*
 * Keeps pictures as buffers of one 32-bit word per pixel, decodes TGA, BMP and JPG bytes into
 * them, and encodes them back into the same three formats. A named image is decoded in unpurge:
 * the DataBlock bytes are loaded, the reader chosen from the name decodes them, and the bytes are
 * unloaded. refuse turns any refusal there into a fatal error. Buffers come from allocatePixels,
 * which counts them in residentImageBytes, and freePixels or halveSize take the count back off.
 * The writers build the whole file in memory before writeFileAtomically, and the pixel operations
 * change the buffer in place, except halveSize, which replaces it.
 */
#include "media/MemoryImageFile.h"

#include <bit>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "engine/ErrorManager.h"
#include "engine/FileManager.h"
#include "engine/Logger.h"
#include "engine/Qel.h"
#include "engine/Utilities.h"

// Changed only by a countedBytes value: allocatePixels adds it, and freePixels and halveSize take
// off what was added.
int32_t residentImageBytes = 0;

namespace {

// Little-endian, byte 0 low, as the TGA and BMP header fields are stored; bytes 0x00 0x04 read as
// 1024.
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Same 16 bits taken as signed, so a field of 0xFFFF comes back as -1 and sizeAccepted turns it
// away.
int16_t readS16(const uint8_t* p) { return static_cast<int16_t>(readU16(p)); }
uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
int32_t readS32(const uint8_t* p) { return static_cast<int32_t>(readU32(p)); }

// Writes the low 16 bits of v, low byte first; higher bits are dropped.
void putU16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void putU32(uint8_t* p, uint32_t v) {
    putU16(p, v);
    putU16(p + 2, v >> 16);
}

// A writer's refusal: the reason for the caller, and false.
bool notWritten(WString* reason, const char16_t* why) {
    if (reason) *reason = why;
    return false;
}

// Pixels to work on: present, or an image without area.
bool hasPixels(const MemoryImageFile& image) {
    // True with a buffer, or when width times height is zero or negative (0 x 100 passes without
    // one). The product is taken in 64 bits so that two large sides cannot overflow.
    return image.pImageData != nullptr || int64_t(image.width) * image.height <= 0;
}

// 64-bit sides keep w * h from overflowing. 16384 x 4096 = 2^26 passes, but 16384 x 4097 fails on
// the pixel count although both sides are within MAX_SIDE.
bool sizeAccepted(int64_t w, int64_t h) {
    return w > 0 && h > 0 && w <= MemoryImageFile::MAX_SIDE && h <= MemoryImageFile::MAX_SIDE &&
           w * h <= MemoryImageFile::MAX_PIXELS;
}

// A true picture whose pixels memory cannot hold is refused like a damaged one.
WString noMemoryFor(const char16_t* kind, int32_t w, int32_t h) {
    return format(u"%s of %dx%d pixels does not fit in memory.", kind, w, h);
}

constexpr size_t TGA_HEADER_SIZE = 18;
// 14-byte file header plus 40-byte information header, the layout saveBMP writes (40 at offset
// 14).
constexpr size_t BMP_HEADER_SIZE = 54;
// The BMP reader reads its fields up to here (the depth, at 28).
constexpr size_t BMP_FIELDS_END = 30;

// libjpeg error manager that returns to the caller with libjpeg's message instead of exiting.
struct JpegErrorManager {
    // First member, so the jpeg_error_mgr pointer libjpeg keeps in cinfo->err is also the address
    // of the whole struct that my_error_exit and outOfData cast it back to.
    jpeg_error_mgr mgr;
    // Filled by setjmp in readJPG or saveJPG; both error paths longjmp here with value 1.
    jmp_buf jump;
    // Written just before each jump; readJPG turns it into the refusal reason.
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's error_exit, which must not return. The message is formatted into the struct,
// then control goes back to the caller's setjmp.
void my_error_exit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (corrupt data that libjpeg can live with) go to the log, never to stderr.
void jpegOutputMessage(j_common_ptr cinfo) {
    // Formatted into a local buffer because the struct's message is kept for fatal errors; %hs
    // takes the narrow library text.
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    qelLog(u"MemoryImageFile::loadJPG", u"%hs", text);
}

// The whole file lies in memory: asking for more input means the data ended early.
void outOfData(j_decompress_ptr cinfo) {
    // The fixed text stands in for a libjpeg message, so readJPG reports it through the same
    // JPEG_FAILED path.
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof(err->message), "%s", "JPG data ends early.");
    std::longjmp(err->jump, 1);
}

// Nothing to prepare or release: readJPG sets the buffer pointer and length before the header is
// read.
void init_source(j_decompress_ptr) {}
void term_source(j_decompress_ptr) {}
// libjpeg calls this only when bytes_in_buffer is used up. All bytes were given at once, so it
// never refills and jumps out; the return after the jump is never reached.
boolean kb_fill_input_buffer(j_decompress_ptr cinfo) {
    outOfData(cinfo);
    return FALSE;
}
// Moves within the one buffer. A skip past its end ends decoding like any short data: 100 bytes
// asked with 40 left jumps out. A count of zero or less does nothing.
void skip_input_data(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    if (static_cast<unsigned long>(count) > src->bytes_in_buffer) outOfData(cinfo);
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
}

}  // namespace

MemoryImageFile::MemoryImageFile(uint32_t flags, WStringView name)
    : DataBlock(static_cast<int>(flags), name), fileName(name), loadFlags(flags) {
    // Delayed only when the flag is set and a qel with a FileManager has delayed loading on;
    // otherwise, including with no qel, the pixels are decoded now.
    const bool delayed = (flags & FLAG_DELAYED) && qel && qel->pFileManager && qel->pFileManager->bEnableDelayedLoad;
    if (!delayed) unpurge();
}

// No name, so unpurge and purge leave this image's pixels alone for its whole life.
MemoryImageFile::MemoryImageFile(int32_t w, int32_t h) : DataBlock(0, u""), bHasAlpha(true) {
    // 0 x 0 passes, and allocatePixels then leaves the buffer null with a count of 0.
    QEL_ASSERT(u"MemoryImageFile::MemoryImageFile", w >= 0 && h >= 0 && int64_t(w) * h <= MAX_PIXELS);
    allocatePixels(w, h);
}

MemoryImageFile::~MemoryImageFile() {
    // A named image loses its pixels here, so the freePixels below finds a null pointer and a zero
    // count and changes nothing. Only a blank image's buffer is released there.
    purge();
    if (fileName.empty() && pImageData) {
        QEL_ASSERT(u"MemoryImageFile::~MemoryImageFile", !bForeignData);
    }
    freePixels();
}

void MemoryImageFile::allocatePixels(int32_t w, int32_t h) {
    // 64-bit product; callers check the sides first, so it fits MAX_PIXELS.
    const int64_t pixels = int64_t(w) * h;
    // Taken before anything changes: when memory runs out the image is left as it was.
    UColor* buffer = pixels > 0 ? new UColor[static_cast<size_t>(pixels)] : nullptr;
    // Nothing is freed: callers hold no buffer, or (halveSize) keep the old pointer and count to
    // release themselves.
    width = w;
    height = h;
    pImageData = buffer;
    // 4 bytes a word; with MAX_PIXELS at 2^26 this is at most 2^28, inside int32_t.
    countedBytes = static_cast<int32_t>(pixels * 4);
    residentImageBytes += countedBytes;
}

void MemoryImageFile::freePixels() {
    // The count is zeroed with the pointer, so a second call lowers the total only once.
    residentImageBytes -= countedBytes;
    countedBytes = 0;
    // A foreign buffer is left to its owner, but the pointer is still cleared.
    if (!bForeignData) delete[] pImageData;
    pImageData = nullptr;
}

void MemoryImageFile::unpurge() {
    // Already decoded, or a blank image: nothing to read.
    if (pImageData || fileName.empty()) return;
    // Substring search tried in the order tga, bmp, jpg. A name such as 'a.tga.jpg' is therefore
    // read as TGA.
    const bool tga = fileName.find(u".tga") != WString::npos;
    const bool bmp = !tga && fileName.find(u".bmp") != WString::npos;
    const bool jpg = !tga && !bmp && fileName.find(u".jpg") != WString::npos;
    if (!tga && !bmp && !jpg) QEL_FATAL(u"MemoryImageFile::unpurge", u"Unknown image format (%s).", fileName);
    // load and unload bracket the reader, which reads the DataBlock bytes through getData and
    // getSize.
    load();
    if (tga) loadTGA();
    else if (bmp) loadBMP();
    else loadJPG();
    unload();
}

void MemoryImageFile::purge() {
    if (pImageData && !fileName.empty()) freePixels();
}

void MemoryImageFile::onQELmodeChange(int oldMode, int newMode) {
    // Only the change from mode 2 to mode 1 purges; every other change keeps the pixels.
    if (oldMode == 2 && newMode == 1) purge();
}

void MemoryImageFile::refuse(const char16_t* function, const WString& reason) {
    // Logged before the fatal call. describeReading is given a null FileManager when there is no
    // qel.
    qelLog(function, u"Refused '%s': %s", fileName, reason);
    // The reader's own words, and which file of which archive they are about.
    ErrorManager::fatal(function, __FILE__, __LINE__,
                        format(u"%s (%s)", reason, FileManager::describeReading(qel ? qel->pFileManager : nullptr, fileName)));
}

void MemoryImageFile::loadTGA() {
    WString reason;
    // On refusal the reader has already left the size 0 and no pixels; refuse then ends with a
    // fatal error.
    if (!readTGA(getData(), static_cast<size_t>(getSize()), reason)) refuse(u"MemoryImageFile::loadTGA", reason);
}

void MemoryImageFile::loadBMP() {
    WString reason;
    if (!readBMP(getData(), static_cast<size_t>(getSize()), reason)) refuse(u"MemoryImageFile::loadBMP", reason);
}

void MemoryImageFile::loadJPG() {
    WString reason;
    if (!readJPG(getData(), static_cast<size_t>(getSize()), reason)) refuse(u"MemoryImageFile::loadJPG", reason);
}

// ---- TGA -------------------------------------------------------------------------------------

bool MemoryImageFile::readTGA(const uint8_t* bytes, size_t size, WString& reason) {
    QEL_ASSERT(u"MemoryImageFile::loadTGA", !bForeignData && pImageData == nullptr);
    // Zeroed first, so every early return leaves the size 0.
    width = height = 0;
    if (!bytes || size < TGA_HEADER_SIZE) {
        reason = u"TGA header is short.";
        return false;
    }
    // Byte 2 is the image type; only type 2, uncompressed true-colour, is read.
    if (bytes[2] != 2) {
        reason = u"TGA is compressed.";
        return false;
    }
    // Byte 16 is bits per pixel: four bytes each, B, G, R, A.
    if (bytes[16] != 32) {
        reason = u"TGA depth is not 32 bits";
        return false;
    }
    // Bit 5 of the descriptor byte marks top-down rows. Only bottom-up files are read, and the
    // loop below turns them over.
    if (bytes[17] & 0x20) {
        reason = u"TGA is flipped vertically.";
        return false;
    }
    // Width and height at 12 and 14; anything above MAX_SIDE, negative values included, fails
    // sizeAccepted.
    const int32_t w = readS16(bytes + 12);
    const int32_t h = readS16(bytes + 14);
    if (!sizeAccepted(w, h)) {
        reason = format(u"TGA size is out of range (%dx%d).", w, h);
        return false;
    }
    // The pixels always start right after the fixed header.
    const size_t rowBytes = size_t(w) * 4;
    // Dividing instead of multiplying cannot overflow. At 100 x 100 the rows are 400 bytes, so a
    // file of 18 + 39999 bytes holds 99 whole rows and is refused.
    if ((size - TGA_HEADER_SIZE) / rowBytes < size_t(h)) {
        // The length is clamped to the int32 range for the message only.
        reason = format(u"TGA pixel data is short (%dx%d, %d bytes).", w, h, static_cast<int32_t>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size));
        return false;
    }
    // Set before the header-only return, so the flag holds in both cases.
    bHasAlpha = true;
    if (loadFlags & FLAG_HEADER_ONLY) {
        width = w;
        height = h;
        return true;
    }
    // If new throws, allocatePixels has changed nothing, so the size stays 0 as the refusal
    // promises.
    try {
        allocatePixels(w, h);
    } catch (const std::bad_alloc&) {
        reason = noMemoryFor(u"TGA", w, h);
        return false;
    }
    // File row r, counted from the bottom, becomes image row h-1-r. Its four bytes B, G, R, A read
    // little-endian form one 0xAARRGGBB word.
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t* row = bytes + TGA_HEADER_SIZE + size_t(r) * rowBytes;
        UColor* out = pImageData + size_t(h - 1 - r) * size_t(w);
        for (int32_t x = 0; x < w; ++x) out[x] = readU32(row + size_t(x) * 4);
    }
    return true;
}

bool MemoryImageFile::saveTGA(WStringView path, WString* reason) const {
    // Sides are 16-bit header fields. An image without area passes hasPixels and is written as the
    // header alone.
    if (!hasPixels(*this) || width > 0xFFFF || height > 0xFFFF) return notWritten(reason, u"the image has no pixels or is too large");
    // Value-initialised, so every header byte not set below is 0.
    std::vector<uint8_t> image(TGA_HEADER_SIZE + size_t(width) * size_t(height) * 4);
    uint8_t* header = image.data();
    header[2] = 2;
    putU16(header + 12, static_cast<uint32_t>(width));
    putU16(header + 14, static_cast<uint32_t>(height));
    header[16] = 32;
    // 8 alpha bits and bit 5 clear, so bottom-up: the only layout readTGA takes back.
    header[17] = 0x08;
    uint8_t* out = image.data() + TGA_HEADER_SIZE;
    // The bottom image row goes first, mirroring readTGA.
    for (int32_t y = height - 1; y >= 0; --y) {
        const UColor* in = pImageData + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x, out += 4) putU32(out, in[x]);
    }
    return writeFileAtomically(path, image.data(), image.size(), reason);
}

// ---- BMP -------------------------------------------------------------------------------------

bool MemoryImageFile::readBMP(const uint8_t* bytes, size_t size, WString& reason) {
    // Zeroing the size first gives the same empty result on every early return as readTGA.
    QEL_ASSERT(u"MemoryImageFile::loadBMP", !bForeignData && pImageData == nullptr);
    width = height = 0;
    // Only the pixel-data offset, the size and the depth are read: neither the "BM" signature nor
    // the information header's size nor its compression field is looked at. What is read must
    // lie within the bytes, and so must every pixel row.
    if (!bytes || size < BMP_FIELDS_END) {
        reason = u"BMP header is short.";
        return false;
    }
    // Bits per pixel at offset 28: three bytes each, B, G, R, no alpha.
    if (readU16(bytes + 28) != 24) {
        reason = u"Only 24-bit BMPs are supported.";
        return false;
    }
    // Width at 18 and height at 22, signed 32-bit.
    const int32_t w = readS32(bytes + 18);
    const int32_t h = readS32(bytes + 22);
    // A negative height marks top-down rows; they are refused rather than turned over.
    if (h < 0) {
        reason = u"BMP rows run top-down.";
        return false;
    }
    if (!sizeAccepted(w, h)) {
        reason = format(u"BMP size is out of range (%dx%d).", w, h);
        return false;
    }
    // Offset 10 holds where the pixel rows begin.
    const uint32_t offset = readU32(bytes + 10);
    // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded up to 16.
    const size_t rowBytes = (size_t(w) * 3 + 3) & ~size_t(3);
    // The offset is checked first so that size - offset cannot wrap. Then the division tests the
    // row count without multiplying.
    if (offset > size || (size - offset) / rowBytes < size_t(h)) {
        reason = format(u"BMP pixel data is short or misplaced (offset %u, %dx%d).", offset, w, h);
        return false;
    }
    try {
        allocatePixels(w, h);
    } catch (const std::bad_alloc&) {
        reason = noMemoryFor(u"BMP", w, h);
        return false;
    }
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t* row = bytes + offset + size_t(r) * rowBytes;
        UColor* out = pImageData + size_t(h - 1 - r) * size_t(w);
        // B, G, R become 0xFFRRGGBB, fully opaque.
        for (int32_t x = 0; x < w; ++x, row += 3)
            out[x] = 0xFF000000u | (UColor(row[2]) << 16) | (UColor(row[1]) << 8) | UColor(row[0]);
    }
    bHasAlpha = false;
    return true;
}

bool MemoryImageFile::saveBMP(WStringView path, WString* reason) const {
    // An image without area passes and is written as the header alone.
    if (!hasPixels(*this)) return notWritten(reason, u"the image has no pixels");
    const size_t rowBytes = (size_t(width) * 3 + 3) & ~size_t(3);
    const uint64_t imageBytes = uint64_t(rowBytes) * uint64_t(height);
    // The file-size field is 32 bits, so the whole file must fit below 4 GiB.
    if (imageBytes + BMP_HEADER_SIZE > 0xFFFFFFFFu) return notWritten(reason, u"the image is too large");
    // Zero-filled, so row padding and the unset header fields, compression among them, are 0.
    std::vector<uint8_t> image(BMP_HEADER_SIZE + size_t(imageBytes), 0);
    uint8_t* header = image.data();
    header[0] = 'B';
    header[1] = 'M';
    // Total file size, then pixel-data offset 54, information header size 40, the two sides, 1
    // plane and 24 bits.
    putU32(header + 2, static_cast<uint32_t>(BMP_HEADER_SIZE + imageBytes));
    putU32(header + 10, BMP_HEADER_SIZE);
    putU32(header + 14, 40);
    putU32(header + 18, static_cast<uint32_t>(width));
    putU32(header + 22, static_cast<uint32_t>(height));
    putU16(header + 26, 1);
    putU16(header + 28, 24);
    uint8_t* row = image.data() + BMP_HEADER_SIZE;
    // Bottom row first with padded rows, as readBMP expects; the alpha byte is dropped.
    for (int32_t y = height - 1; y >= 0; --y, row += rowBytes) {
        const UColor* in = pImageData + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            row[size_t(x) * 3 + 0] = static_cast<uint8_t>(in[x]);
            row[size_t(x) * 3 + 1] = static_cast<uint8_t>(in[x] >> 8);
            row[size_t(x) * 3 + 2] = static_cast<uint8_t>(in[x] >> 16);
        }
    }
    return writeFileAtomically(path, image.data(), image.size(), reason);
}

// ---- JPG -------------------------------------------------------------------------------------

namespace {

// Outcome of the libjpeg part, kept free of objects with destructors because of longjmp.
enum JpegResult { JPEG_OK, JPEG_FAILED, JPEG_GREYSCALE, JPEG_NOT_RGB, JPEG_BAD_SIZE, JPEG_SHORT_DATA, JPEG_NO_MEMORY };

// Huffman coding spends at least one bit on every 8 x 8 block of every component (the code of its
// DC difference), so the blocks of a picture show the least data it can come from. Arithmetic
// coding has no such floor: a flat picture of many megapixels takes a few hundred bytes.
bool dataCanHoldTheBlocks(const jpeg_decompress_struct& cinfo, size_t size) {
    // No bound can be drawn from arithmetic-coded data, so it always passes.
    if (cinfo.arith_code) return true;
    uint64_t blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c)
        blocks += uint64_t(cinfo.comp_info[c].width_in_blocks) * uint64_t(cinfo.comp_info[c].height_in_blocks);
    // One bit per block, so bytes times 8. A 3-component picture with 10000 blocks in all needs at
    // least 1250 bytes.
    return blocks / 8 <= size;
}

static_assert(std::endian::native == std::endian::little, "JPG pixels are decoded as bytes in the order B, G, R, A");

}  // namespace

bool MemoryImageFile::readJPG(const uint8_t* bytes, size_t size, WString& reason) {
    QEL_ASSERT(u"MemoryImageFile::loadJPG", !bForeignData && pImageData == nullptr);
    width = height = 0;
    // Checked before libjpeg sees the bytes, so an empty buffer gets its own reason.
    if (!bytes || size == 0) {
        reason = u"JPG data is empty.";
        return false;
    }
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    // Zeroed so that jpeg_destroy_decompress below finds no memory manager to release if
    // jpeg_create_decompress itself fails.
    std::memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = my_error_exit;
    err.mgr.output_message = jpegOutputMessage;
    err.message[0] = 0;
    jpeg_source_mgr source;
    // volatile because they change between setjmp and a possible longjmp, and are read after it;
    // plain locals would then hold indeterminate values.
    volatile JpegResult result = JPEG_OK;
    volatile int32_t imageW = 0, imageH = 0;

    // Returns 0 on the way in, and nonzero when an error handler jumps back.
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        // A small progressive file can ask for whole-image buffers; more than this is refused.
        cinfo.mem->max_memory_to_use = 256L << 20;
        // The whole file is the one input buffer; the callbacks above never add to it.
        source.next_input_byte = bytes;
        source.bytes_in_buffer = size;
        source.init_source = init_source;
        source.fill_input_buffer = kb_fill_input_buffer;
        source.skip_input_data = skip_input_data;
        source.resync_to_restart = jpeg_resync_to_restart;
        source.term_source = term_source;
        cinfo.src = &source;
        jpeg_read_header(&cinfo, TRUE);
        // Kept before any check so that the refusal messages can show the size.
        imageW = static_cast<int32_t>(cinfo.image_width);
        imageH = static_cast<int32_t>(cinfo.image_height);
        // One component or a grey colour space is refused before anything is decoded.
        if (cinfo.out_color_space == JCS_GRAYSCALE || cinfo.num_components == 1) {
            result = JPEG_GREYSCALE;
        } else if (cinfo.out_color_space != JCS_RGB || cinfo.num_components != 3) {
            result = JPEG_NOT_RGB;
        } else if (!sizeAccepted(imageW, imageH)) {
            result = JPEG_BAD_SIZE;
        } else if (!dataCanHoldTheBlocks(cinfo, size)) {
            // Found before any memory is taken for the pixels: libjpeg would make up what the
            // data lacks (as grey) rather than refuse it.
            result = JPEG_SHORT_DATA;
        } else if (!(loadFlags & FLAG_HEADER_ONLY)) {
            // The library writes the opaque pixels straight into the image: 0xAARRGGBB lies in
            // memory as blue, green, red, alpha.
            cinfo.out_color_space = JCS_EXT_BGRA;
            jpeg_start_decompress(&cinfo);
            // libjpeg may change the output after start; anything but 4 components at the header's
            // size would not fit the buffer.
            if (cinfo.output_components != 4 || int32_t(cinfo.output_width) != imageW ||
                int32_t(cinfo.output_height) != imageH) {
                result = JPEG_NOT_RGB;
            } else {
                // bad_alloc is caught inside the setjmp block, so no exception crosses libjpeg's
                // frames.
                bool allocated = true;
                try {
                    allocatePixels(imageW, imageH);
                } catch (const std::bad_alloc&) {
                    allocated = false;
                }
                if (!allocated) {
                    result = JPEG_NO_MEMORY;
                } else {
                    while (cinfo.output_scanline < cinfo.output_height) {
                        // Each scanline is written straight into its own image row, top row first.
                        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(pImageData + size_t(cinfo.output_scanline) * size_t(imageW))};
                        jpeg_read_scanlines(&cinfo, rows, 1);
                    }
                    jpeg_finish_decompress(&cinfo);
                }
            }
        }
    } else {
        // Reached only through a longjmp; err.message then holds the reason.
        result = JPEG_FAILED;
    }
    // Runs on every path, including after a jump, and releases what libjpeg allocated.
    jpeg_destroy_decompress(&cinfo);

    switch (result) {
        case JPEG_OK:
            break;
        case JPEG_FAILED:
            reason = utf8ToWide(err.message);
            break;
        case JPEG_GREYSCALE:
            reason = u"Not implemented (greyscale JPG).";
            break;
        case JPEG_NOT_RGB:
            reason = u"Not implemented (JPG is not RGB).";
            break;
        case JPEG_BAD_SIZE:
            reason = format(u"JPG size is out of range (%dx%d).", int32_t(imageW), int32_t(imageH));
            break;
        case JPEG_SHORT_DATA:
            reason = format(u"JPG data is too short for its size (%dx%d, %d bytes).", int32_t(imageW), int32_t(imageH),
                            static_cast<int32_t>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size));
            break;
        case JPEG_NO_MEMORY:
            reason = noMemoryFor(u"JPG", imageW, imageH);
            break;
    }
    // A failure after allocation, such as data ending mid-picture, leaves a buffer; it is freed
    // and its count removed. The size allocatePixels set is zeroed again.
    if (result != JPEG_OK) {
        freePixels();
        width = height = 0;
        return false;
    }
    // Also reached with FLAG_HEADER_ONLY, where no buffer was made and only the size is kept.
    width = imageW;
    height = imageH;
    bHasAlpha = false;
    return true;
}

bool MemoryImageFile::saveJPG(int quality, WStringView path, WString* reason) const {
    if (!pImageData || width <= 0 || height <= 0 || width > 65500 || height > 65500)
        return notWritten(reason, u"the image has no pixels or is too large");
    // Compressed in memory (the library allocates the buffer), then written as one file.
    unsigned char* volatile packed = nullptr;
    unsigned long packedSize = 0;
    // Made before setjmp so that both paths below can delete it.
    uint8_t* volatile rowBuffer = new uint8_t[size_t(width) * 3];
    jpeg_compress_struct cinfo;
    JpegErrorManager err;
    std::memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = my_error_exit;
    err.mgr.output_message = jpegOutputMessage;
    volatile bool ok = true;
    if (setjmp(err.jump) == 0) {
        jpeg_create_compress(&cinfo);
        // The library allocates and grows the buffer, then stores its address and length here;
        // const_cast only drops the volatile.
        jpeg_mem_dest(&cinfo, const_cast<unsigned char**>(&packed), &packedSize);
        cinfo.image_width = static_cast<JDIMENSION>(width);
        cinfo.image_height = static_cast<JDIMENSION>(height);
        // Three RGB components go in; alpha is not written.
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        // TRUE limits the quantisation tables to baseline values.
        jpeg_set_quality(&cinfo, quality, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            const UColor* in = pImageData + size_t(cinfo.next_scanline) * size_t(width);
            uint8_t* out = rowBuffer;
            for (int32_t x = 0; x < width; ++x, out += 3) {
                // 0xAARRGGBB is split into R, G, B bytes for the library.
                out[0] = static_cast<uint8_t>(in[x] >> 16);
                out[1] = static_cast<uint8_t>(in[x] >> 8);
                out[2] = static_cast<uint8_t>(in[x]);
            }
            JSAMPROW rows[1] = {rowBuffer};
            jpeg_write_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_compress(&cinfo);
    } else {
        ok = false;
    }
    jpeg_destroy_compress(&cinfo);
    delete[] rowBuffer;
    bool written = false;
    // A failed compression writes no file; notWritten only fills reason.
    if (!ok || !packed) notWritten(reason, u"the picture could not be compressed");
    else written = writeFileAtomically(path, packed, packedSize, reason);
    // Freed on both paths; free does nothing with a null pointer.
    std::free(packed);
    return written;
}

// ---- pixel operations ------------------------------------------------------------------------

void MemoryImageFile::halveSize() {
    QEL_ASSERT(u"MemoryImageFile::halveSize", !bForeignData);
    QEL_ASSERT(u"MemoryImageFile::halveSize", hasPixels(*this));
    qelLog(u"MemoryImageFile::halveSize", u"Halving texture size (original size: %dx%d)", width, height);
    // Saved before allocatePixels replaces width, buffer and count.
    const int32_t oldW = width;
    UColor* old = pImageData;
    const int32_t oldCounted = countedBytes;
    // An odd last row or column is dropped: 5 x 3 becomes 2 x 1, read from rows 0-1 and columns
    // 0-3.
    allocatePixels(width / 2, height / 2);
    for (int32_t y = 0; y < height; ++y) {
        // a and b are old rows 2y and 2y+1.
        const UColor* a = old + size_t(2 * y) * size_t(oldW);
        const UColor* b = a + oldW;
        UColor* out = pImageData + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            const UColor p0 = a[2 * x], p1 = a[2 * x + 1], p2 = b[2 * x], p3 = b[2 * x + 1];
            // Each channel is the mean of the four, rounded down: the even channels (blue, red)
            // and the odd ones (green, alpha) are summed side by side in 10-bit-wide lanes.
            const uint64_t even = uint64_t(p0 & 0x00FF00FFu) + (p1 & 0x00FF00FFu) + (p2 & 0x00FF00FFu) + (p3 & 0x00FF00FFu);
            const uint64_t odd = uint64_t((p0 >> 8) & 0x00FF00FFu) + ((p1 >> 8) & 0x00FF00FFu) + ((p2 >> 8) & 0x00FF00FFu) +
                                 ((p3 >> 8) & 0x00FF00FFu);
            out[x] = UColor(((even >> 2) & 0x00FF00FFu) | (((odd >> 2) & 0x00FF00FFu) << 8));
        }
    }
    // allocatePixels has counted the new buffer; the old buffer's count comes off here.
    residentImageBytes -= oldCounted;
    delete[] old;
}

void MemoryImageFile::clear(const PixelRect* rect, bool white) {
    QEL_ASSERT(u"MemoryImageFile::clear", !bForeignData);
    QEL_ASSERT(u"MemoryImageFile::clear", hasPixels(*this));
    PixelRect r = rect ? *rect : PixelRect{0, 0, height, width};
    // Clipped to the image; a rectangle with right <= left or bottom <= top then fills nothing.
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > width) r.right = width;
    if (r.bottom > height) r.bottom = height;
    // Both fills have a zero alpha byte.
    const UColor fill = white ? 0x00FFFFFFu : 0x00000000u;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        UColor* row = pImageData + size_t(y) * size_t(width);
        for (int32_t x = r.left; x < r.right; ++x) row[x] = fill;
    }
}

void MemoryImageFile::blit(const MemoryImageFile* sourceData, const PixelRect* sourceRectIn, const PixelPoint* destPointIn) {
    QEL_ASSERT(u"MemoryImageFile::blit", !bForeignData);
    QEL_ASSERT(u"MemoryImageFile::blit", hasPixels(*this) && hasPixels(*sourceData));
    const PixelRect whole{0, 0, sourceData->height, sourceData->width};
    const PixelPoint origin{0, 0};
    const PixelRect* sourceRect = sourceRectIn ? sourceRectIn : &whole;
    const PixelPoint* destPoint = destPointIn ? destPointIn : &origin;
    QEL_ASSERT(u"MemoryImageFile::blit", sourceRect->left >= 0 && sourceRect->top >= 0 &&
                                             sourceRect->right <= sourceData->width && sourceRect->bottom <= sourceData->height);
    QEL_ASSERT(u"MemoryImageFile::blit", destPoint->x >= 0 && destPoint->y >= 0 &&
                                             destPoint->x + sourceRect->width() <= width &&
                                             destPoint->y + sourceRect->height() <= height);
    // An empty source rectangle copies nothing.
    if (sourceRect->width() <= 0 || sourceRect->height() <= 0) return;
    for (int32_t i = 0; i < sourceRect->height(); ++i) {
        const UColor* in = sourceData->pImageData + size_t(sourceRect->top + i) * size_t(sourceData->width) + size_t(sourceRect->left);
        UColor* out = pImageData + size_t(destPoint->y + i) * size_t(width) + size_t(destPoint->x);
        // memmove, not memcpy, because sourceData may be this image.
        std::memmove(out, in, size_t(sourceRect->width()) * sizeof(UColor));
    }
}

// 0xF0 keeps the top 4 bits of each colour channel.
void MemoryImageFile::ditherDiffusion12bpp() { ditherDiffusion(0xF0); }

// 0xF8 keeps the top 5 bits.
void MemoryImageFile::ditherDiffusion15bpp() { ditherDiffusion(0xF8); }

void MemoryImageFile::ditherDiffusion(uint8_t mask) {
    QEL_ASSERT(u"MemoryImageFile::ditherDiffusion", !bForeignData);
    QEL_ASSERT(u"MemoryImageFile::ditherDiffusion", hasPixels(*this));
    if (width <= 0 || height <= 0) return;
    // One slot of four 8-bit accumulators per pixel (B, G, R, unused), with a spare slot at each
    // end; the additions wrap at 256 like the 8-bit accumulators they are.
    const size_t slots = size_t(width) + 2;
    std::vector<uint8_t> rowA(slots * 4, 0), rowB(slots * 4, 0);
    uint8_t* current = rowA.data();
    uint8_t* next = rowB.data();
    for (int32_t y = 0; y < height; ++y) {
        UColor* row = pImageData + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            UColor pixel = row[x];
            for (int c = 0; c < 3; ++c) {
                const int shift = c * 8;
                // Errors are stored times 16, with weights 7, 3, 5 and 1 that sum to 16. Value 131
                // with mask 0xF0 keeps 128 and leaves e = 3. The right neighbour gets 21 and later
                // adds 21/16 = 1; the row below gets 9, 15 and 3.
                int value = int((pixel >> shift) & 0xFF) + current[size_t(x + 1) * 4 + c] / 16;
                // The added error can push past 255; the value is clamped before masking.
                if (value > 255) value = 255;
                const uint8_t kept = static_cast<uint8_t>(value & mask);
                const uint8_t e = static_cast<uint8_t>(value & ~mask & 0xFF);
                pixel = (pixel & ~(UColor(0xFF) << shift)) | (UColor(kept) << shift);
                current[size_t(x + 2) * 4 + c] = static_cast<uint8_t>(current[size_t(x + 2) * 4 + c] + 7 * e);
                next[size_t(x) * 4 + c] = static_cast<uint8_t>(next[size_t(x) * 4 + c] + 3 * e);
                next[size_t(x + 1) * 4 + c] = static_cast<uint8_t>(next[size_t(x + 1) * 4 + c] + 5 * e);
                next[size_t(x + 2) * 4 + c] = static_cast<uint8_t>(next[size_t(x + 2) * 4 + c] + e);
            }
            row[x] = pixel;
        }
        // Error that fell off either edge re-enters at the start of the next row.
        for (int c = 0; c < 3; ++c)
            next[4 + c] = static_cast<uint8_t>(next[4 + c] + current[size_t(width + 1) * 4 + c] + next[c]);
        // The finished row is zeroed and swapped in as the next row, so every row's
        // below-accumulators start at 0.
        std::memset(current, 0, slots * 4);
        std::swap(current, next);
    }
}

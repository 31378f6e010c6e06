/*
 * Reads the WAD archive format. readDirectory checks the header and each 92-byte directory entry
 * against the file's size. readEntry seeks to one entry's bytes and passes compressed ones to
 * inflate. decodeName and encodeName convert the 80-byte name fields. The readers keep no state
 * between calls; a WadFile only holds the archive's stream.
 */
#include "engine/WadFile.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/FileStream.h"
#include "engine/Random.h"

namespace {

// Bytes are read least significant first, so 01 02 00 00 gives 513. The shifts run on unsigned
// values, and a top byte of 0x80 or more comes out negative, which the callers' range checks then
// refuse.
int32_t readLe32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}

// A stream may return fewer bytes than asked, so this loops until the count is met. A read of zero
// or less fails, and the destination then holds only part of the bytes.
bool readExactly(Stream& stream, void* destination, int bytes) {
    int done = 0;
    auto* out = static_cast<uint8_t*>(destination);
    while (done < bytes) {
        const int n = stream.read(out + done, bytes - done);
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// Deflate never shrinks data by more than about 1032:1; a larger claim is damage, and refusing it
// keeps a damaged directory from asking for a huge block.
constexpr int64_t MAX_INFLATE_RATIO = 1032;

}  // namespace

// The WadFile takes ownership of the stream: the destructor deletes it.
WadFile::WadFile(FileStream* s) : stream(s) {}

WadFile::~WadFile() { delete stream; }

bool WadFile::decodeName(const uint8_t* field, WString& name) {
    uint8_t plain[WADDISKENTRY_FILENAME_BYTESIZE];
    const bool scrambled = (field[0] & 0x80) != 0;
    for (int i = 0; i < WADDISKENTRY_FILENAME_BYTESIZE; ++i) plain[i] = scrambled ? field[i] ^ WAD_NAME_SCRAMBLE : field[i];
    // The NUL must lie inside the 80 bytes; without it the field is refused rather than read past
    // its end.
    const void* nul = std::memchr(plain, 0, sizeof(plain));
    if (!nul) return false;
    name = utf8ToWide(std::string_view(reinterpret_cast<const char*>(plain), static_cast<const uint8_t*>(nul) - plain));
    return true;
}

void WadFile::encodeName(WStringView name, uint8_t* field) {
    // Every byte first gets filler from 0 to 254, so after the name's NUL the field holds random
    // bytes, not zeros.
    for (int i = 0; i < WADDISKENTRY_FILENAME_BYTESIZE; ++i) field[i] = static_cast<uint8_t>(randomNext() % 255);
    const std::string utf8 = wideToUtf8(name);
    // A name of 80 bytes or more is cut to 79, so the NUL always fits: a 100-byte name keeps its
    // first 79.
    const size_t n = utf8.size() < WADDISKENTRY_FILENAME_BYTESIZE ? utf8.size() : WADDISKENTRY_FILENAME_BYTESIZE - 1;
    std::memcpy(field, utf8.data(), n);
    field[n] = 0;
    for (int i = 0; i < WADDISKENTRY_FILENAME_BYTESIZE; ++i) field[i] ^= WAD_NAME_SCRAMBLE;
}

bool WadFile::readDirectory(Stream& stream, WStringView archiveName, int32_t& version, std::vector<Entry>& entries, WString& reason) {
    // Both outputs are reset first, so 'version' reads 0 when even the header is short, and a
    // reused vector starts empty.
    version = 0;
    entries.clear();
    const int64_t fileSize = stream.size;
    stream.seek(0);
    uint8_t header[8];
    if (!readExactly(stream, header, 8)) {
        reason = u"the header is cut short";
        return false;
    }
    version = readLe32(header);
    if (version != WAD_VERSION) {
        reason = format(u"version %d is not %d", version, WAD_VERSION);
        return false;
    }
    const int32_t count = readLe32(header + 4);
    // This is worked in 64 bits so a huge count cannot overflow. A count of 3 gives 8 + 3 * 92 =
    // 284, the earliest point where data may start.
    const int64_t directoryEnd = 8 + int64_t(WADDISKENTRY_BYTESIZE) * count;
    if (count < 0 || directoryEnd > fileSize) {
        reason = format(u"the entry count %d does not fit the file of %lld bytes", count, fileSize);
        return false;
    }
    entries.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        uint8_t raw[WADDISKENTRY_BYTESIZE];
        if (!readExactly(stream, raw, WADDISKENTRY_BYTESIZE)) {
            reason = format(u"directory entry %d is cut short", i);
            return false;
        }
        Entry e;
        if (!decodeName(raw, e.name)) {
            reason = format(u"the name of entry %d has no end", i);
            return false;
        }
        e.archive = archiveName;
        e.offset = readLe32(raw + 80);
        e.unpackedSize = readLe32(raw + 84);
        e.storedSize = readLe32(raw + 88);
        // Data must lie after the directory and end inside the file, with the sum taken in 64
        // bits. A compressed entry of 100 stored bytes may claim at most 100 * 1032 + 64 = 103264
        // unpacked bytes.
        const bool fits = e.offset >= directoryEnd && e.unpackedSize >= 0 && e.storedSize >= 0 &&
                          int64_t(e.offset) + e.storedSize <= fileSize &&
                          (!e.isCompressed() || int64_t(e.unpackedSize) <= int64_t(e.storedSize) * MAX_INFLATE_RATIO + 64);
        if (!fits) {
            reason = format(u"entry '%s' (offset %d, sizes %d/%d) does not fit the file of %lld bytes", e.name, e.offset, e.storedSize,
                            e.unpackedSize, fileSize);
            return false;
        }
        entries.push_back(std::move(e));
    }
    return true;
}

bool WadFile::inflate(const uint8_t* stored, int storedSize, int unpackedSize, std::vector<uint8_t>& out, WString* reason) {
    out.clear();
    // Every failure goes through here, so 'out' is left empty with its memory released.
    auto fail = [&](WString why) {
        out.clear();
        out.shrink_to_fit();
        if (reason) *reason = std::move(why);
        return false;
    };
    if (storedSize < 0 || unpackedSize < 0) return fail(u"its sizes are negative");
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return fail(u"zlib could not start");
    // Ends the zlib stream on every return path, the bad_alloc one too.
    struct End {
        z_stream& z;
        ~End() { inflateEnd(&z); }
    } end{z};
    z.next_in = const_cast<Bytef*>(stored);
    z.avail_in = static_cast<uInt>(storedSize);
    const size_t claim = static_cast<size_t>(unpackedSize);
    try {
        // Most entries inflate to a few times their stored size: those get their whole block at
        // once. Beyond that the block doubles as the data comes, up to the claim.
        size_t target = std::min(claim, std::max<size_t>(size_t(64) << 10, size_t(4) * static_cast<size_t>(storedSize)));
        out.reserve(target);
        out.resize(target);
        size_t produced = 0;
        for (;;) {
            uint8_t spare = 0;
            // With the claim filled, one more byte of room tells whether the stream ends there.
            const bool full = produced == claim;
            z.next_out = full ? &spare : out.data() + produced;
            // zlib counts room in a uInt, so one call gets at most 1 GiB of the block.
            z.avail_out = full ? 1u : static_cast<uInt>(std::min<size_t>(out.size() - produced, 1u << 30));
            const uInt before = z.avail_out;
            const int result = ::inflate(&z, Z_NO_FLUSH);
            // A byte written into the spare means the data runs past the claim; a stream that ends
            // without writing it was exactly the claimed size.
            if (full && z.avail_out != before) return fail(format(u"it inflates to more than its %d bytes", unpackedSize));
            if (!full) produced += before - z.avail_out;
            if (result == Z_STREAM_END) break;
            // A buffer error with input left only means no room, which the growth below supplies.
            // With no input left and no end seen, the stream is cut short.
            if (result == Z_BUF_ERROR && z.avail_in == 0)
                return fail(format(u"its zlib stream is cut short after %lld of its %d bytes", static_cast<long long>(produced),
                                   unpackedSize));
            if (result != Z_OK && result != Z_BUF_ERROR)
                return fail(format(u"its data does not inflate (%hs)", z.msg ? z.msg : "zlib error"));
            // Grows only while the block is full and below the claim; once it equals the claim,
            // the next pass uses the spare byte.
            if (produced == out.size() && out.size() < claim) {
                // Reserved first: growing by resize alone may take twice the old size, past the claim.
                target = std::min(claim, out.size() * 2);
                out.reserve(target);
                out.resize(target);
            }
        }
        if (produced != claim)
            return fail(format(u"it inflates to %lld bytes, not %d", static_cast<long long>(produced), unpackedSize));
        return true;
    } catch (const std::bad_alloc&) {
        return fail(format(u"there is not enough memory to inflate its %d bytes", unpackedSize));
    }
}

bool WadFile::readEntry(Stream& stream, const Entry& entry, std::vector<uint8_t>& out, WString& reason) {
    // The bounds are checked again here, in 64 bits, because the entry is a parameter and need not
    // come from this stream's directory.
    if (entry.offset < 0 || entry.storedSize < 0 || int64_t(entry.offset) + entry.storedSize > stream.size) {
        reason = u"the entry lies outside the archive";
        return false;
    }
    std::vector<uint8_t> stored(static_cast<size_t>(entry.storedSize));
    stream.seek(entry.offset);
    if (!readExactly(stream, stored.data(), entry.storedSize)) {
        reason = u"the entry's data is cut short";
        return false;
    }
    if (!entry.isCompressed()) {
        out = std::move(stored);
        return true;
    }
    if (!inflate(stored.data(), entry.storedSize, entry.unpackedSize, out, &reason)) return false;
    return true;
}

#pragma once
// An AudioSource over an Ogg Vorbis file held in memory, decoded ahead of the mixer into a ring of
// frames. decodeAhead (called by the audio library's decoding thread, or by the hand-driven
// output before it mixes) fills the ring; the mixer only copies frames out of it: it never
// decodes, reads a file, allocates or waits. A seek asks for the frames from the new place: until
// they are decoded the source has none ready, and the mixer plays on without it. So that a move
// is heard at once, the decoding side prepares the new place's first frames before the seek
// (prepareSeek) and hands them over right after it (takePrepared), before the mixer runs again.
//
// One thread at a time decodes ahead; the other calls come from the mixer's side, under the
// library's lock. The two sides meet only in atomics: the place asked for, and the frames
// decoded from it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/AudioSource.h"
#include "platform/VorbisSource.h"

namespace platform {

class StreamSource : public AudioSource {
public:
    // The file's bytes, which must stay valid while the source lives.
    StreamSource(const void* bytes, size_t size);
    // The file's bytes, kept by the source.
    explicit StreamSource(std::vector<unsigned char> bytes);
    StreamSource(const StreamSource&) = delete;
    StreamSource& operator=(const StreamSource&) = delete;

    // False when the bytes are not a seekable Ogg Vorbis file of one or two channels and known
    // length; nothing else may be called then.
    bool isOpen() const { return decoder.isOpen(); }

    int channels() const override { return decoder.channels(); }
    int rate() const override { return decoder.rate(); }
    uint64_t lengthFrames() const override { return decoder.lengthFrames(); }
    // Set before the source is first decoded ahead.
    void setLooping(bool on) override { loop.store(on, std::memory_order_relaxed); }
    size_t read(float* out, size_t frames) override;
    bool ended() const override;
    bool seek(uint64_t frame) override;
    uint64_t tell() const override;

    // The decoding side: decodes up to 'limit' frames into the ring, no more than it has room for;
    // returns the frames decoded (0 when the ring is full or the source decoded its last frame).
    size_t decodeAhead(size_t limit);
    // The decoding side, before a seek to 'frame': decodes the first kLeadInFrames frames from
    // there into a store of their own, while the mixer plays on from the ring.
    void prepareSeek(uint64_t frame);
    // The decoding side, right after the seek (with the mixer still held, so that it never finds
    // the new place without frames): when the seek went to the place prepared, the frames prepared
    // become the first ones there and decoding goes on after them. It never decodes. Returns the
    // frames handed over. A preparation that no seek takes is dropped by the next decodeAhead.
    size_t takePrepared();

    // Frames the ring holds: over a third of a second at 44,100 Hz, eight of a device's buffers
    // at 22,050 Hz; the decoding thread tops it up every 10 ms at the latest.
    static constexpr size_t kRingFrames = 16384;
    // Frames decoded ahead of the mixer at a new place before the decoding thread goes on: two of a
    // device's buffers at twice the output's rate.
    static constexpr size_t kLeadInFrames = 4096;

private:
    // An epoch and a count of frames (or a frame) in one atomic word.
    static constexpr int kEpochShift = 40;
    static constexpr uint64_t kCountMask = (uint64_t{1} << kEpochShift) - 1;

    std::vector<unsigned char> owned;
    VorbisSource decoder;
    std::vector<float> ring;
    std::atomic<bool> loop{false};

    // The mixer's side: the current epoch (one per seek), the frame it starts at and the frames
    // read from it.
    uint64_t epoch = 1;
    uint64_t startFrame = 0;
    uint64_t readCount = 0;
    // Shared: the place asked for (epoch, frame), the frames decoded in an epoch (epoch, count),
    // the frames read (for the room left) and the last epoch whose decoding came to the end.
    std::atomic<uint64_t> request{uint64_t{1} << kEpochShift};
    std::atomic<uint64_t> published{uint64_t{1} << kEpochShift};
    std::atomic<uint64_t> consumed{0};
    std::atomic<uint64_t> finishedEpoch{0};
    // The decoding side: the epoch it decodes for and the frames it decoded in it.
    uint64_t decodingEpoch = 0;
    uint64_t written = 0;
    // The decoding side: a seek's first frames decoded ahead of it, the place they start at,
    // whether the decoder came to the end there, and where the decoder stood before (it goes back
    // there when no seek takes them).
    std::vector<float> leadIn;
    bool prepared = false;
    uint64_t preparedFrame = 0;
    size_t preparedFrames = 0;
    bool preparedToTheEnd = false;
    uint64_t resumeAt = 0;
};

}  // namespace platform

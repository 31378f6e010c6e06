#pragma once
// A source of interleaved float frames for the mixer: a decoded sample or a stream decoded as it
// plays.

#include <cstddef>
#include <cstdint>

namespace platform {

class AudioSource {
public:
    virtual ~AudioSource() = default;

    virtual int channels() const = 0;
    virtual int rate() const = 0;
    virtual uint64_t lengthFrames() const = 0;
    // A looping source goes on from frame 0 past its last frame, with nothing left out and nothing
    // repeated.
    virtual void setLooping(bool loop) = 0;
    // Reads up to 'frames' frames (channels() values each) into 'out' and moves on. Fewer than
    // asked: the source ended (ended() says so), or it has no more frames ready yet.
    virtual size_t read(float* out, size_t frames) = 0;
    // True once a source that does not loop has given its last frame (or cannot give more).
    virtual bool ended() const = 0;
    // Moves to a frame; false when it is past the end or the source cannot seek there.
    virtual bool seek(uint64_t frame) = 0;
    // The index of the frame read returns next.
    virtual uint64_t tell() const = 0;
};

}  // namespace platform

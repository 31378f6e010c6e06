#include "platform/StreamSource.h"

#include <algorithm>

namespace platform {

StreamSource::StreamSource(const void* bytes, size_t size) : decoder(bytes, size) {
    if (isOpen()) ring.resize(kRingFrames * static_cast<size_t>(channels()));
}

StreamSource::StreamSource(std::vector<unsigned char> bytes)
    : owned(std::move(bytes)), decoder(owned.data(), owned.size()) {
    if (isOpen()) ring.resize(kRingFrames * static_cast<size_t>(channels()));
}

size_t StreamSource::read(float* out, size_t frames) {
    const uint64_t state = published.load(std::memory_order_acquire);
    if (state >> kEpochShift != epoch) return 0;
    const size_t width = static_cast<size_t>(channels());
    const size_t n = static_cast<size_t>(std::min<uint64_t>(frames, (state & kCountMask) - readCount));
    for (size_t i = 0; i < n;) {
        const size_t at = static_cast<size_t>((readCount + i) % kRingFrames);
        const size_t run = std::min(n - i, kRingFrames - at);
        std::copy_n(ring.data() + at * width, run * width, out + i * width);
        i += run;
    }
    readCount += n;
    consumed.store(readCount, std::memory_order_release);
    return n;
}

bool StreamSource::ended() const {
    if (loop) return false;
    if (startFrame + readCount >= lengthFrames()) return true;
    // A file that decodes to less than it states ends where its frames do.
    const uint64_t state = published.load(std::memory_order_acquire);
    return finishedEpoch.load(std::memory_order_acquire) == epoch && state >> kEpochShift == epoch &&
           readCount >= (state & kCountMask);
}

bool StreamSource::seek(uint64_t frame) {
    if (frame > lengthFrames()) return false;
    ++epoch;
    startFrame = frame;
    readCount = 0;
    consumed.store(0, std::memory_order_release);
    request.store(epoch << kEpochShift | frame, std::memory_order_release);
    published.store(epoch << kEpochShift, std::memory_order_release);
    return true;
}

uint64_t StreamSource::tell() const {
    const uint64_t at = startFrame + readCount;
    const uint64_t length = lengthFrames();
    if (length == 0) return 0;
    return loop ? at % length : std::min(at, length);
}

size_t StreamSource::decodeAhead(size_t limit) {
    if (!isOpen()) return 0;
    const uint64_t wanted = request.load(std::memory_order_acquire);
    const uint64_t wantedEpoch = wanted >> kEpochShift;
    if (wantedEpoch != decodingEpoch) {
        decodingEpoch = wantedEpoch;
        written = 0;
        decoder.setLooping(loop);
        if (!decoder.seek(wanted & kCountMask)) finishedEpoch.store(wantedEpoch, std::memory_order_release);
    }
    if (finishedEpoch.load(std::memory_order_acquire) == decodingEpoch) return 0;
    const size_t width = static_cast<size_t>(channels());
    size_t total = 0;
    while (total < limit) {
        // The frames read so far may be those of a newer epoch (none yet after a seek): then no
        // room is taken for granted.
        const uint64_t held = written - std::min(written, consumed.load(std::memory_order_acquire));
        if (held >= kRingFrames) break;
        const size_t at = static_cast<size_t>(written % kRingFrames);
        const size_t room = std::min<size_t>({static_cast<size_t>(kRingFrames - held), kRingFrames - at, limit - total});
        const size_t got = decoder.read(ring.data() + at * width, room);
        if (got > 0) {
            // Published only while the epoch is still the one asked for.
            uint64_t expected = decodingEpoch << kEpochShift | written;
            if (!published.compare_exchange_strong(expected, decodingEpoch << kEpochShift | (written + got),
                                                   std::memory_order_acq_rel))
                break;
            written += got;
            total += got;
        }
        if (got < room) {
            if (decoder.ended()) finishedEpoch.store(decodingEpoch, std::memory_order_release);
            break;
        }
    }
    return total;
}

}  // namespace platform

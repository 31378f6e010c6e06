#include "platform/StreamSource.h"

#include <algorithm>

namespace platform {

StreamSource::StreamSource(const void* bytes, size_t size) : decoder(bytes, size) {
    if (!isOpen()) return;
    ring.resize(kRingFrames * static_cast<size_t>(channels()));
    leadIn.resize(kLeadInFrames * static_cast<size_t>(channels()));
}

StreamSource::StreamSource(std::vector<unsigned char> bytes)
    : owned(std::move(bytes)), decoder(owned.data(), owned.size()) {
    if (!isOpen()) return;
    ring.resize(kRingFrames * static_cast<size_t>(channels()));
    leadIn.resize(kLeadInFrames * static_cast<size_t>(channels()));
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

void StreamSource::prepareSeek(uint64_t frame) {
    if (!isOpen() || frame > lengthFrames()) return;
    if (!prepared) resumeAt = decoder.tell();
    prepared = true;
    preparedFrame = frame;
    decoder.setLooping(loop);
    // A place the decoder cannot go to ends the stream there, as a seek of decodeAhead's would.
    preparedFrames = decoder.seek(frame) ? decoder.read(leadIn.data(), kLeadInFrames) : 0;
    preparedToTheEnd = preparedFrames < kLeadInFrames;
}

size_t StreamSource::takePrepared() {
    if (!prepared) return 0;
    const uint64_t wanted = request.load(std::memory_order_acquire);
    const uint64_t wantedEpoch = wanted >> kEpochShift;
    if (wantedEpoch == decodingEpoch || (wanted & kCountMask) != preparedFrame) return 0;
    prepared = false;
    const size_t width = static_cast<size_t>(channels());
    std::copy_n(leadIn.data(), preparedFrames * width, ring.data());
    // Published only while the epoch is still the one asked for, with nothing of it published yet;
    // otherwise the next decodeAhead sets the decoder anew for the place asked for then.
    uint64_t expected = wantedEpoch << kEpochShift;
    if (!published.compare_exchange_strong(expected, wantedEpoch << kEpochShift | preparedFrames, std::memory_order_acq_rel)) {
        decodingEpoch = 0;
        return 0;
    }
    decodingEpoch = wantedEpoch;
    written = preparedFrames;
    if (preparedToTheEnd) finishedEpoch.store(decodingEpoch, std::memory_order_release);
    return preparedFrames;
}

size_t StreamSource::decodeAhead(size_t limit) {
    if (!isOpen()) return 0;
    const size_t taken = takePrepared();
    const uint64_t wanted = request.load(std::memory_order_acquire);
    const uint64_t wantedEpoch = wanted >> kEpochShift;
    if (prepared) {
        // Prepared for a seek that did not come: the decoder goes back to where it stood (for a
        // seek elsewhere it is set below).
        prepared = false;
        if (wantedEpoch == decodingEpoch && !decoder.seek(resumeAt))
            finishedEpoch.store(decodingEpoch, std::memory_order_release);
    }
    if (wantedEpoch != decodingEpoch) {
        decodingEpoch = wantedEpoch;
        written = 0;
        decoder.setLooping(loop);
        if (!decoder.seek(wanted & kCountMask)) finishedEpoch.store(wantedEpoch, std::memory_order_release);
    }
    if (finishedEpoch.load(std::memory_order_acquire) == decodingEpoch) return taken;
    const size_t width = static_cast<size_t>(channels());
    size_t total = taken;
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

/*
 * Copies interleaved frames from the shared data into the caller's buffer from frame 'next' on,
 * going back to frame 0 when looping, and returns how many frames it wrote.
 */
#include "platform/PcmSource.h"

#include <algorithm>

namespace platform {

size_t PcmSource::read(float* out, size_t frames) {
    const uint64_t length = data->frames();
    const size_t channelCount = static_cast<size_t>(data->channels);
    size_t done = 0;
    while (done < frames) {
        if (next >= length) {
            // An empty sample stops here even when looping, so read cannot spin forever.
            if (!loop || length == 0) break;
            next = 0;
        }
        const size_t n = static_cast<size_t>(std::min<uint64_t>(frames - done, length - next));
        const size_t first = static_cast<size_t>(next) * channelCount;
        for (size_t i = 0; i < n * channelCount; ++i) out[done * channelCount + i] = data->sample(first + i);
        next += n;
        done += n;
    }
    return done;
}

bool PcmSource::seek(uint64_t frame) {
    if (frame > data->frames()) return false;
    next = frame;
    return true;
}

}  // namespace platform

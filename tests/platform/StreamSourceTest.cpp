// Music decoded ahead of the mixer: a move's first frames prepared before the move.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/StreamSource.h"
#include "platform/VorbisSource.h"
#include "support/OggEncoder.h"

using platform::StreamSource;

namespace {

constexpr int kFrames = 22050;

struct Music {
    std::string ogg = encodeOgg(makeTone(300, 22050, kFrames, 2), 2, 22050);
    platform::PcmData file;
    StreamSource source{ogg.data(), ogg.size()};

    Music() {
        EXPECT_TRUE(platform::VorbisSource::decodeAll(ogg.data(), ogg.size(), file));
        EXPECT_TRUE(source.isOpen());
    }

    // Reads up to 'frames' frames as the mixer does, in reads of a device's buffer, decoding ahead
    // between them as the library's thread does when 'decoding'; checks that they are the file's
    // frames from 'from' on. Returns the frames read.
    size_t readsFrom(uint64_t from, size_t frames, bool decoding) {
        std::vector<float> got(2 * frames);
        size_t done = 0;
        while (done < frames) {
            const size_t n = source.read(got.data() + 2 * done, std::min<size_t>(1024, frames - done));
            done += n;
            if (!decoding) {
                if (n == 0) break;
                continue;
            }
            if (source.decodeAhead(size_t{1} << 20) == 0 && n == 0) break;
        }
        for (size_t i = 0; i < 2 * done; ++i) {
            const float expected = file.sample(2 * from + i);
            if (std::fabs(got[i] - expected) > 2.0f / 32768) {  // the file's frames as 16-bit samples
                ADD_FAILURE() << "frame " << i / 2 << " read: " << got[i] << ", the file's frame " << from + i / 2
                              << " is " << expected;
                break;
            }
        }
        return done;
    }
};

}  // namespace

// The mixer plays on from what was decoded while a move is prepared; right after the move the
// frames prepared are there, with no decoding in between, and decoding goes on after them.
TEST(StreamSource, APreparedMoveHasItsFirstFramesAtOnceAndGoesOnAfterThem) {
    Music m;
    m.source.decodeAhead(size_t{1} << 20);
    EXPECT_EQ(m.readsFrom(0, 1000, false), 1000u);
    m.source.prepareSeek(15000);
    EXPECT_EQ(m.readsFrom(1000, 500, false), 500u);
    ASSERT_TRUE(m.source.seek(15000));
    EXPECT_EQ(m.source.takePrepared(), StreamSource::kLeadInFrames);
    EXPECT_EQ(m.readsFrom(15000, 2 * StreamSource::kLeadInFrames, false), StreamSource::kLeadInFrames);
    EXPECT_EQ(m.readsFrom(15000 + StreamSource::kLeadInFrames, 2000, true), 2000u);
    EXPECT_EQ(m.readsFrom(15000 + StreamSource::kLeadInFrames + 2000, kFrames, true),
              kFrames - 15000 - StreamSource::kLeadInFrames - 2000);
    EXPECT_TRUE(m.source.ended());
}

// A move prepared that does not come, or goes elsewhere, leaves the music as it would be without
// the preparation: it plays on from where it was (past what was decoded before), or from the
// other place.
TEST(StreamSource, APreparationNoMoveTakesChangesNothing) {
    for (const bool movedElsewhere : {false, true}) {
        SCOPED_TRACE(movedElsewhere ? "moved elsewhere" : "not moved");
        Music m;
        m.source.decodeAhead(size_t{1} << 20);
        EXPECT_EQ(m.readsFrom(0, 1000, false), 1000u);
        m.source.prepareSeek(15000);
        uint64_t from = 1000;
        if (movedElsewhere) {
            ASSERT_TRUE(m.source.seek(3000));
            EXPECT_EQ(m.source.takePrepared(), 0u);
            from = 3000;
        }
        EXPECT_EQ(m.readsFrom(from, kFrames, true), kFrames - from);
    }
}

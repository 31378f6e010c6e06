// The game's sound as a player hears it: the mixed output of the generated sounds and music on the
// headless harness, mixed frame by frame under the stepped clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/Qel.h"
#include "engine/ResourceManager.h"
#include "game/harness/PlayHarness.h"
#include "media/Sound.h"
#include "media/SoundStream.h"
#include "platform/AudioLibrary.h"

namespace {

int peakOf(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t v : samples) peak = std::max(peak, std::abs(int{v}));
    return peak;
}

}  // namespace

// Every sound effect at its most channels at once, the engine's loop among them, over the music,
// all at the top of their volumes: the loudest moment the game can make stays under full scale,
// and is still loud.
TEST(MixedOutput, TheLoudestMomentStaysUnderFullScale) {
    PlayHarness harness(PlayHarness::kDefaultSeed, true);
    for (DWORD option : {BASS_CONFIG_GVOL_SAMPLE, BASS_CONFIG_GVOL_STREAM, BASS_CONFIG_GVOL_MUSIC})
        ASSERT_TRUE(BASS_SetConfig(option, 10000));
    int channels = 0;
    for (const auto& [name, object] : harness.engine->pResourceManager->map) {
        auto* sound = dynamic_cast<Sound*>(object);
        if (!sound) continue;
        sound->recreateSound();
        for (int i = 0; i < sound->savedMaxPlaybacks; ++i) {
            const HCHANNEL channel = BASS_SampleGetChannel(sound->pSample, false);
            ASSERT_TRUE(BASS_ChannelPlay(channel, false)) << wideToUtf8(name);
            ++channels;
        }
    }
    auto* music = dynamic_cast<SoundStream*>(harness.engine->pResourceManager->find(true, u"musicGame1"));
    ASSERT_NE(music, nullptr);
    music->play(0.0f);
    EXPECT_GT(channels, 60);

    std::vector<int16_t> out(size_t(harness.outputRate) * 2 * 2);  // two seconds
    ASSERT_TRUE(platform::audioMixOutput(out.data(), harness.outputRate * 2));
    EXPECT_LT(peakOf(out), 32767);
    EXPECT_GT(peakOf(out), 32767 / 2);
}

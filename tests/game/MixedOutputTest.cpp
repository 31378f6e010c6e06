// The game's sound as a player hears it: the mixed output of the generated sounds and music on the
// headless harness, mixed frame by frame under the stepped clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/Qel.h"
#include "engine/ResourceManager.h"
#include "game/AutoPlayer.h"
#include "game/ContextLevelComplete.h"
#include "game/GameController.h"
#include "game/GameGlobal.h"
#include "game/WorldManager.h"
#include "game/harness/PlayHarness.h"
#include "media/Sound.h"
#include "media/SoundStream.h"
#include "platform/AudioLibrary.h"
#include "runtime/Shell.h"
#include "ui/ContextManager.h"

namespace {

int peakOf(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t v : samples) peak = std::max(peak, std::abs(int{v}));
    return peak;
}

// The largest step between two frames of either side, over frames [from, to).
int largestStep(const std::vector<int16_t>& stereo, size_t from, size_t to) {
    int largest = 0;
    for (size_t i = std::max<size_t>(from, 1); i < std::min(to, stereo.size() / 2); ++i)
        for (size_t side = 0; side < 2; ++side)
            largest = std::max(largest, std::abs(stereo[2 * i + side] - stereo[2 * i - 2 + side]));
    return largest;
}

bool silentFrame(const std::vector<int16_t>& stereo, size_t i) { return stereo[2 * i] == 0 && stereo[2 * i + 1] == 0; }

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

// What CI listens to: the first level played by the automatic player from the map's start, the
// window losing the focus halfway through at a loud moment (the game pauses) and getting it back a
// second later, all volumes at the top; the output mixed frame by frame under the stepped clock.
// No sample reaches full scale (so no run is clipped), no step at the pause's edges is larger
// than the output's own steps just before it, the output is silent while paused, and no stretch
// of digital silence cuts into sound while playing (a gap).
TEST(MixedOutput, ALevelOfAutomaticPlayAndAPauseSoundClean) {
    PlayHarness harness(PlayHarness::kDefaultSeed, true);
    harness.application->gameConfiguration.bTutorial = 0;
    harness.application->gameConfiguration.bInGameMusic = 1;
    for (DWORD option : {BASS_CONFIG_GVOL_SAMPLE, BASS_CONFIG_GVOL_STREAM, BASS_CONFIG_GVOL_MUSIC})
        ASSERT_TRUE(BASS_SetConfig(option, 10000));
    WorldManager map;  // hears the result
    GameController* game = harness.playLevel(0);
    harness.pushGame();
    AutoPlayer player;
    const int rate = harness.outputRate;
    size_t pausedAt = 0, resumedAt = 0;
    int pausedFrames = 0;
    for (int i = 0; i < 60 * 300 && !game->bDone; ++i) {
        const size_t heard = harness.output.size() / 2;
        // Halfway through the level, the first loud frame: the focus goes, and comes back a
        // second later.
        if (pausedAt == 0 && heard > 0 && game->levelProgress >= 0.5f && std::abs(int{harness.output[2 * heard - 2]}) > 16000) {
            WMhooks::windowFocusLost();
            pausedAt = heard;
        }
        if (pausedAt != 0 && resumedAt == 0 && harness.engine->qelMode == Qel::MODE_PAUSED && ++pausedFrames == 60) {
            WMhooks::windowFocusGained();
            resumedAt = heard;
        }
        player.step();
        harness.frame();
        // The tally is closed once its bonus is settled, as a player would after watching it.
        if (auto* tally = dynamic_cast<ContextLevelComplete*>(harness.application->pContextManager->getTopContext()))
            if (tally->bBonusSettled) tally->bDone = true;
    }
    const bool done = game->bDone;
    harness.clearWorld();
    const std::vector<int16_t>& out = harness.output;
    const size_t frames = out.size() / 2;
    std::printf("level 0: %.1f s of output, pause at %.2f s, resume at %.2f s\n", double(frames) / rate, double(pausedAt) / rate,
                double(resumedAt) / rate);
    ASSERT_TRUE(done) << "the level was not played to its end";
    ASSERT_GT(resumedAt, pausedAt);
    ASSERT_GT(pausedAt, 0u);

    EXPECT_LT(peakOf(out), 32767) << "a sample at full scale";
    EXPECT_GT(peakOf(out), 32767 / 4) << "the level was heard";
    // The pause comes with the frame after the focus went, the resume likewise; the output's own
    // steps are those of the tenth of a second before the pause.
    const size_t frame = size_t(rate) / 60 + 1;
    const int usualStep = largestStep(out, pausedAt - size_t(rate) / 10, pausedAt - 1);
    std::printf("largest step before the pause %d, at the pause %d, at the resume %d\n", usualStep,
                largestStep(out, pausedAt - 1, pausedAt + 3 * frame), largestStep(out, resumedAt - 1, resumedAt + 3 * frame));
    EXPECT_LE(largestStep(out, pausedAt - 1, pausedAt + 3 * frame), usualStep) << "a step at the pause";
    EXPECT_LE(largestStep(out, resumedAt - 1, resumedAt + 3 * frame), usualStep) << "a step at the resume";
    for (size_t i = pausedAt + 3 * frame; i < resumedAt; ++i) ASSERT_TRUE(silentFrame(out, i)) << "sound while paused at " << i;
    // A gap: 5 ms or more of digital silence between loud frames, away from the pause.
    int gaps = 0;
    for (size_t i = 1; i < frames;) {
        if (!silentFrame(out, i)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < frames && silentFrame(out, end)) ++end;
        const bool pause = i <= resumedAt && end >= pausedAt;
        const auto loud = [&](size_t k) { return std::max(std::abs(int{out[2 * k]}), std::abs(int{out[2 * k + 1]})) > 1000; };
        if (!pause && end - i >= size_t(rate) / 200 && end < frames && loud(i - 1) && loud(end)) ++gaps;
        i = end;
    }
    EXPECT_EQ(gaps, 0);
}

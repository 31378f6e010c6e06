/*
 * Manages sound-effect samples loaded into the BASS library from a file image, with a global count
 * of decoded bytes held. The constructor either loads at once or, with delayed load, only checks
 * that the file exists. Each play method first loads the sample when it is absent, then plays it
 * through a short-lived SoundChannel with a pitch or a pan. The sample is freed on destruction, on
 * a change from paused to frozen, and by purge when none of its channels exist; residentSoundBytes
 * rises and falls with each load and free.
 */
#include "media/Sound.h"

#include <algorithm>

#include "engine/ErrorManager.h"
#include "engine/Qel.h"
#include "engine/Random.h"
#include "media/AudioEnvironment.h"
#include "media/QelAudio.h"
#include "media/SoundChannel.h"

QEL_IMPLEMENT_CLASS(Sound, &QelBase::classRecord, nullptr)

int residentSoundBytes = 0;

Sound::Sound(int bassFlags, int maxPlaybacks, WString fileName)
    : name(std::move(fileName)), bassFlags(bassFlags), savedMaxPlaybacks(maxPlaybacks) {
    // Taken once here and reused by every later reload, so a reload reads from the same source as
    // the first load.
    bSavedCreateWad = AudioEnvironment::createWad();
    if (AudioEnvironment::delayedLoad()) {
        if (!AudioEnvironment::verifyFile(name)) QEL_FATAL(u"Sound::Sound", u"File not found: %s", name);
    } else {
        recreateSound();
    }
}

Sound::~Sound() { releaseSample(); }

void Sound::recreateSound() {
    // Muted audio loads nothing, and an existing sample is kept, so repeated calls load only once.
    if (AudioEnvironment::muted() || pSample) return;
    ByteBuffer file;
    if (!AudioEnvironment::readFile(name, bSavedCreateWad, file) || file.length() == 0)
        QEL_FATAL(u"Sound::recreateSound", u"File not found: %s", name);
    // A limit below one channel would make every load fail: at least one channel plays.
    DWORD flags = BASS_SAMPLE_OVER_POS | BASS_SAMPLE_VAM | ((bassFlags & 1) ? BASS_SAMPLE_LOOP : 0);
    pSample = BASS_SampleLoad(true, file.data(), 0, static_cast<DWORD>(file.length()),
                              static_cast<DWORD>(std::max(savedMaxPlaybacks, 1)), flags);
    QEL_AUDIO_LOAD_CHECK(u"Sound::recreateSound", pSample != 0,
                         u"pSample = BASS_SampleLoad( true, f.block.pData, 0, f.block.size, savedMaxPlaybacks, bassFlags | "
                         u"BASS_SAMPLE_OVER_POS | BASS_SAMPLE_VAM)",
                         AudioEnvironment::describeReading(name));
    info = {};
    QEL_AUDIO_CHECK(u"Sound::recreateSound", BASS_SampleGetInfo(pSample, &info), u"BASS_SampleGetInfo(pSample, &info)");
    // The same info.length is subtracted in releaseSample, so load and free move the count by
    // equal amounts.
    residentSoundBytes += static_cast<int>(info.length);
    // The file image goes now: the library keeps its own decoded copy.
}

// pSample is zeroed after the free, so a second call does nothing.
void Sound::releaseSample() {
    if (!pSample) return;
    residentSoundBytes -= static_cast<int>(info.length);
    BASS_SampleFree(pSample);
    pSample = 0;
}

void Sound::onQELmodeChange(int oldMode, int newMode) {
    // Only the paused-to-frozen change frees the sample; the next play loads it again.
    if (oldMode == Qel::MODE_PAUSED && newMode == Qel::MODE_FROZEN) releaseSample();
}

void Sound::purge() {
    // BASS_SampleGetChannels with a null buffer gives the number of existing channels, so a sample
    // that still has channels is kept.
    if (pSample && BASS_SampleGetChannels(pSample, nullptr) == 0) releaseSample();
}

// Maps x from -w to +w around the layout centre onto a pan from -1 to 1. Example: layoutWidth 640
// gives w 320; x 160 gives t = 480/640 = 0.75 and pan 0.5. An x beyond ±320 clamps to ±1, and a
// width below 2 gives pan 0.
float Sound::panFromX(float x, int layoutWidth) {
    int w = layoutWidth / 2;
    if (w <= 0) return 0.0f;
    float t = std::clamp((x + static_cast<float>(w)) / (2.0f * static_cast<float>(w)), 0.0f, 1.0f);
    return -1.0f + 2.0f * t;
}

// Multiplies 1.0595 once per semitone; a negative n divides by the same product. Example: n 2
// gives 1.1225, n -1 gives 0.9438, n 12 gives about 2.
float Sound::semitoneFactor(int n) {
    float factor = 1.0f;
    if (n > 0)
        for (int i = 0; i < n; ++i) factor *= 1.0595f;
    else if (n < 0) {
        float down = 1.0f;
        for (int i = 0; i < -n; ++i) down *= 1.0595f;
        factor = 1.0f / down;
    }
    return factor;
}

void Sound::playRandomPitch() {
    if (!pSample) recreateSound();
    SoundChannel channel(this);
    // The factor is 1 + low + (high - low) * randomUnit(); for example, a randomUnit() of 0.5
    // gives 1 + (low + high) / 2.
    channel.setPitch(1.0f + randomPitchLow + (randomPitchHigh - randomPitchLow) * randomUnit(), 0.0);
    channel.play();
}

void Sound::playPitch(float factor) {
    if (!pSample) recreateSound();
    SoundChannel channel(this);
    channel.setPitch(factor, 0.0);
    channel.play();
}

void Sound::playSemitones(int n) { playPitch(semitoneFactor(n)); }

void Sound::playPanned(float x, float y, float z) {
    if (!pSample) recreateSound();
    SoundChannel channel(this);
    // Only x reaches the channel, panned against the current layout width; the pitch is then drawn
    // as in playRandomPitch.
    channel.setPan(panFromX(x, AudioEnvironment::layoutWidth()), 0.0);
    channel.setPitch(1.0f + randomPitchLow + (randomPitchHigh - randomPitchLow) * randomUnit(), 0.0);
    channel.play();
}

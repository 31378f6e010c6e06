// The audio library calls: devices, Ogg samples and streams from memory, and real output through
// SDL's disk driver.

#include <gtest/gtest.h>
#include <SDL.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/AudioLibrary.h"
#include "platform/VorbisSource.h"
#include "support/MemoryLimit.h"
#include "support/OggEncoder.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFolder.h"

namespace {

std::vector<int16_t> pump(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    EXPECT_TRUE(platform::audioMixOutput(out.data(), frames));
    return out;
}

int zeroCrossings(const int16_t* stereo, size_t frames) {
    int n = 0;
    for (size_t i = 1; i < frames; ++i)
        if ((stereo[2 * i - 2] < 0) != (stereo[2 * i] < 0)) ++n;
    return n;
}

// What the device mixed from within a library call, as its audio thread may at any time: three of
// its buffers.
std::vector<int16_t> mixedInTheCall;

void deviceMixesThreeBuffers() {
    constexpr int bufferFrames = 1024;  // the library's device buffer
    for (int i = 0; i < 3; ++i) {
        std::vector<int16_t> buffer(2 * bufferFrames);
        ASSERT_TRUE(platform::audioMixAsTheDevice(buffer.data(), bufferFrames));
        mixedInTheCall.insert(mixedInTheCall.end(), buffer.begin(), buffer.end());
    }
}

}  // namespace

TEST(AudioLibrary, SilentDeviceInitialisesOnceAndReportsErrors) {
    EXPECT_EQ(BASS_SampleGetChannel(1, false), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    EXPECT_GE(BASS_GetVersion(), 0x02040a08u);
    ASSERT_TRUE(BASS_Init(0, 22050, BASS_DEVICE_3D, nullptr, nullptr));
    EXPECT_FALSE(BASS_Init(0, 22050, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
    BASS_DEVICEINFO info{};
    ASSERT_TRUE(BASS_GetDeviceInfo(0, &info));
    EXPECT_STREQ(info.name, "No sound");
    EXPECT_EQ(info.flags, BASS_DEVICE_ENABLED | BASS_DEVICE_INIT);
    BASS_INFO caps{};
    ASSERT_TRUE(BASS_GetInfo(&caps));
    EXPECT_EQ(caps.freq, 22050u);
    EXPECT_EQ(caps.initflags, BASS_DEVICE_3D);
    EXPECT_FALSE(BASS_SetConfig(4, 10001));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
    EXPECT_FALSE(BASS_SetConfig(999, 1));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLTYPE);
    EXPECT_TRUE(BASS_Free());
    EXPECT_FALSE(BASS_Free());
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    EXPECT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));  // again after a free
    EXPECT_TRUE(BASS_Free());
}

TEST(AudioLibrary, SampleFromOggPlaysAtItsPitch) {
    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    std::string ogg = encodeOgg(makeTone(441, 22050, 22050), 1, 22050);
    HSAMPLE sample = BASS_SampleLoad(true, ogg.data(), 0, static_cast<DWORD>(ogg.size()), 3, BASS_SAMPLE_OVER_POS);
    ASSERT_NE(sample, 0u);
    BASS_SAMPLE info{};
    ASSERT_TRUE(BASS_SampleGetInfo(sample, &info));
    EXPECT_EQ(info.freq, 22050u);
    EXPECT_EQ(info.length, 22050u * 2);
    EXPECT_EQ(info.max, 3u);
    HCHANNEL channel = BASS_SampleGetChannel(sample, false);
    ASSERT_NE(channel, 0u);
    EXPECT_EQ(BASS_SampleGetChannels(sample, nullptr), 1u);
    ASSERT_TRUE(BASS_ChannelSetAttribute(channel, BASS_ATTRIB_FREQ, 44100));
    ASSERT_TRUE(BASS_ChannelPlay(channel, false));
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);
    auto out = pump(22050);  // half a second at twice the rate: the whole sample, an octave up
    EXPECT_NEAR(zeroCrossings(out.data(), 22000) / 2.0 / (22000 / 44100.0), 882, 6);
    pump(100);
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);  // it ended and was released
    EXPECT_EQ(BASS_SampleGetChannels(sample, nullptr), 0u);
    EXPECT_TRUE(BASS_SampleFree(sample));
    EXPECT_FALSE(BASS_SampleFree(sample));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);

    std::string damaged = ogg.substr(0, ogg.size() / 4);
    EXPECT_EQ(BASS_SampleLoad(true, damaged.data(), 0, static_cast<DWORD>(damaged.size()), 1, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    EXPECT_EQ(BASS_StreamCreateFile(true, "not ogg", 0, 7, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    BASS_Free();
}

TEST(AudioLibrary, StreamFromAStretchOfAFilePlaysAsFromMemory) {
    // Music inside an archive: other bytes before and after it in the file.
    ASSERT_TRUE(BASS_Init(0, 22050, 0, nullptr, nullptr));
    const int n = 3000;
    const std::string ogg = encodeOgg(makeTone(300, 22050, n, 2), 2, 22050);
    TestFolder folder("vesk-stream");
    const std::string archive = folder.file("archive.bin");
    writeFileBytes(archive, std::string(1001, 'a') + ogg + std::string(77, 'z'));
    std::vector<int16_t> first;
    for (bool fromFile : {false, true}) {
        HSTREAM stream = fromFile ? BASS_StreamCreateFile(false, archive.c_str(), 1001, ogg.size(), 0)
                                  : BASS_StreamCreateFile(true, ogg.data(), 0, ogg.size(), 0);
        ASSERT_NE(stream, 0u) << fromFile;
        EXPECT_EQ(BASS_ChannelGetLength(stream, BASS_POS_BYTE), QWORD{n} * 4);
        ASSERT_TRUE(BASS_ChannelPlay(stream, true));
        const std::vector<int16_t> out = pump(n);
        if (!fromFile) first = out;
        else EXPECT_EQ(out, first);
        ASSERT_TRUE(BASS_ChannelSetPosition(stream, QWORD{2500} * 4, BASS_POS_BYTE));
        EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), QWORD{2500} * 4);
        EXPECT_TRUE(BASS_StreamFree(stream));
    }
    // A missing file, and stretches that run past the end of the file: by a byte, or far past it
    // (a terabyte, which was taken from memory before the file was read).
    EXPECT_EQ(BASS_StreamCreateFile(false, folder.file("missing.bin").c_str(), 0, 10, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
    for (const QWORD length : {QWORD(ogg.size() + 78), QWORD(1) << 40}) {
        EXPECT_EQ(BASS_StreamCreateFile(false, archive.c_str(), 1001, length, 0), 0u) << length;
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM) << length;
    }
    BASS_Free();
}

TEST(AudioLibrary, OggStreamLoopsSampleExactlyAndSeeksInBytes) {
    ASSERT_TRUE(BASS_Init(0, 22050, 0, nullptr, nullptr));
    const int n = 3000;
    std::string ogg = encodeOgg(makeTone(300, 22050, n, 2), 2, 22050);
    platform::PcmData decoded;
    ASSERT_TRUE(platform::VorbisSource::decodeAll(ogg.data(), ogg.size(), decoded));
    HSTREAM stream = BASS_StreamCreateFile(true, ogg.data(), 0, ogg.size(), BASS_SAMPLE_LOOP);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(BASS_ChannelGetLength(stream, BASS_POS_BYTE), QWORD{n} * 4);
    ASSERT_TRUE(BASS_ChannelPlay(stream, true));
    auto out = pump(2 * n + 500);
    for (int i = 0; i < 2 * n + 500; ++i) {
        int16_t expected = static_cast<int16_t>(std::lround(decoded.sample(size_t(2 * (i % n))) * 32767.0f));
        ASSERT_NEAR(out[2 * i], expected, 1) << i;
    }
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), QWORD{500} * 4);
    ASSERT_TRUE(BASS_ChannelSetPosition(stream, QWORD{2500} * 4, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), QWORD{2500} * 4);
    out = pump(1);
    EXPECT_NEAR(out[0], std::lround(decoded.sample(2 * 2500) * 32767.0f), 1);
    EXPECT_FALSE(BASS_ChannelSetPosition(stream, QWORD{n + 1} * 4, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_POSITION);
    EXPECT_TRUE(BASS_StreamFree(stream));
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), static_cast<QWORD>(-1));
    BASS_Free();
}

// Music that is moved, started over, or played again after it ran out is heard from its new place
// at once: the device's thread may mix the moment the call has moved it, and what it mixes then is
// the music from there, not silence until the new place is decoded (up to a buffer, 46 ms, lost at
// every move). Here the device mixes three buffers inside the call, after the move (the silent
// device has no decoding thread: only the call itself decodes), and then the output goes on.
TEST(AudioLibrary, AStreamMovedOrStartedOverIsHeardFromThereAtOnce) {
    const int rate = 22050, n = 22050;
    const std::string ogg = encodeOgg(makeTone(300, rate, n, 2), 2, rate);
    platform::PcmData decoded;
    ASSERT_TRUE(platform::VorbisSource::decodeAll(ogg.data(), ogg.size(), decoded));
    struct Case {
        const char* what;
        DWORD flags;
        int heardBefore;  // frames played before the call
        BOOL (*call)(HSTREAM);
        int from;  // the stream's frame heard first after it
    };
    const Case cases[] = {
        {"moved while it plays", BASS_SAMPLE_LOOP, 5000,
         [](HSTREAM s) { return BASS_ChannelSetPosition(s, QWORD{15000} * 4, BASS_POS_BYTE); }, 15000},
        {"started over while it plays", BASS_SAMPLE_LOOP, 5000, [](HSTREAM s) { return BASS_ChannelPlay(s, true); }, 0},
        {"started from its start as it is made", BASS_SAMPLE_LOOP, 0, [](HSTREAM s) { return BASS_ChannelPlay(s, true); }, 0},
        {"played again after it ran out", 0, n + 3000, [](HSTREAM s) { return BASS_ChannelPlay(s, false); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(BASS_Init(0, rate, 0, nullptr, nullptr));
        struct Freeing {
            ~Freeing() {
                platform::setAudioCallHook(nullptr);
                EXPECT_TRUE(BASS_Free());
            }
        } freeing;
        const HSTREAM stream = BASS_StreamCreateFile(true, ogg.data(), 0, ogg.size(), c.flags);
        ASSERT_NE(stream, 0u);
        if (c.heardBefore > 0) {
            ASSERT_TRUE(BASS_ChannelPlay(stream, false));
            pump(c.heardBefore);
        }
        if (c.flags == 0) {
            ASSERT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);  // it ran out
        }
        mixedInTheCall.clear();
        platform::setAudioCallHook(deviceMixesThreeBuffers);
        const BOOL done = c.call(stream);
        platform::setAudioCallHook(nullptr);
        ASSERT_TRUE(done);
        ASSERT_EQ(mixedInTheCall.size(), 3u * 1024 * 2);
        std::vector<int16_t> heard = mixedInTheCall;
        const std::vector<int16_t> after = pump(2048);
        heard.insert(heard.end(), after.begin(), after.end());
        for (size_t i = 0; i < heard.size() / 2; ++i) {
            const float expected = decoded.sample(2 * ((c.from + i) % n)) * 32767.0f;
            if (std::fabs(heard[2 * i] - expected) <= 1) continue;
            ADD_FAILURE() << "frame " << i << " after the call: " << heard[2 * i] << ", the stream's frame "
                          << c.from + i << " is " << expected;
            break;
        }
    }
}

TEST(AudioLibrary, StopAndPauseHaltTheOutput) {
    ASSERT_TRUE(BASS_Init(0, 8000, 0, nullptr, nullptr));
    std::string ogg = encodeOgg(makeTone(200, 8000, 8000), 1, 8000);
    HSAMPLE sample = BASS_SampleLoad(true, ogg.data(), 0, static_cast<DWORD>(ogg.size()), 2, 0);
    HSTREAM stream = BASS_StreamCreateFile(true, ogg.data(), 0, ogg.size(), 0);
    HCHANNEL channel = BASS_SampleGetChannel(sample, false);
    BASS_ChannelPlay(channel, false);
    BASS_ChannelPlay(stream, false);
    pump(100);
    ASSERT_TRUE(BASS_Pause());
    EXPECT_FALSE(platform::audioOutputRunning());
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);
    pump(100);
    // The output faded out over 5 ms (40 frames), playing on; then nothing moved.
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), (100u + 40) * 2);
    ASSERT_TRUE(BASS_Start());
    EXPECT_TRUE(platform::audioOutputRunning());
    ASSERT_TRUE(BASS_Stop());
    EXPECT_FALSE(platform::audioOutputRunning());
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
    ASSERT_TRUE(BASS_Start());
    EXPECT_TRUE(platform::audioOutputRunning());
    auto out = pump(100);
    for (int16_t v : out) ASSERT_EQ(v, 0);
    BASS_Free();
}

TEST(AudioLibrary, GlobalVolumesSetBeforeInitialisationApply) {
    ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 0));
    ASSERT_TRUE(BASS_Init(0, 8000, 0, nullptr, nullptr));
    std::string ogg = encodeOgg(makeTone(200, 8000, 8000), 1, 8000);
    HSTREAM stream = BASS_StreamCreateFile(true, ogg.data(), 0, ogg.size(), 0);
    BASS_ChannelPlay(stream, true);
    for (int16_t v : pump(1000)) ASSERT_EQ(v, 0);
    ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 10000));
    int peak = 0;
    for (int16_t v : pump(1000)) peak = std::max(peak, std::abs(int{v}));
    EXPECT_GT(peak, 10000);
    BASS_Free();
}

TEST(AudioLibrary, MissingDriverFailsButTheSilentDeviceWorks) {
    ScopedEnvironment environment;
    environment.set("SDL_AUDIODRIVER", "no-such-driver");
    EXPECT_FALSE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DRIVER);
    EXPECT_FALSE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    BASS_DEVICEINFO info{};
    EXPECT_FALSE(BASS_GetDeviceInfo(1, &info));
    EXPECT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    BASS_Free();
}

// A program that exits while a sound plays, without freeing the library first, ends cleanly: the
// device's thread does not go on mixing into the library as it is torn down (the sanitizers
// would report that and end the process with another status).
TEST(AudioLibraryDeathTest, ExitWhilePlayingEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TestFolder folder("vesk-audio-exit");
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", folder.file("output.raw").c_str(), 1);
            setenv("SDL_DISKAUDIODELAY", "1", 1);
            if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) _exit(3);
            std::string ogg = encodeOgg(makeTone(440, 44100, 44100, 1, 0.5f), 1, 44100);
            HSAMPLE sample = BASS_SampleLoad(true, ogg.data(), 0, static_cast<DWORD>(ogg.size()), 1, BASS_SAMPLE_LOOP);
            HCHANNEL channel = sample ? BASS_SampleGetChannel(sample, false) : 0;
            if (!channel || !BASS_ChannelPlay(channel, false)) _exit(4);
            SDL_Delay(50);
            exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A sample is decoded whole as it loads, and a stream from a stretch of a file reads the stretch
// into memory. What memory cannot hold (here 27 s of sound, 2.4 MB of frames, and a stretch of
// 64 MB, with 4 MB to spare) threw std::bad_alloc out of the library, which ended the program in
// an abort with a crash dump; the call fails with BASS_ERROR_MEM, which the engine reports like
// any other load that fails.
TEST(AudioLibraryDeathTest, WhatMemoryCannotHoldFailsWithTheMemoryError) {
    if (testsUnderAddressSanitizer) GTEST_SKIP() << "AddressSanitizer's operator new ends the process instead of throwing when memory runs out";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string ogg = encodeOgg(std::vector<float>(1200000, 0.0f), 1, 44100);
    TestFolder folder("vesk-audio-memory");
    const std::string large = folder.file("large.bin");
    writeFileBytes(large, "");
    std::filesystem::resize_file(large, size_t(64) << 20);
    for (const bool sample : {true, false}) {
        EXPECT_EXIT(
            {
                if (!BASS_Init(0, 44100, 0, nullptr, nullptr)) _exit(3);
                limitAddressSpace(size_t(4) << 20);
                const DWORD handle = sample ? BASS_SampleLoad(true, ogg.data(), 0, static_cast<DWORD>(ogg.size()), 1, 0)
                                            : BASS_StreamCreateFile(false, large.c_str(), 0, QWORD(64) << 20, 0);
                std::fprintf(stderr, "handle %u, error %d\n", handle, BASS_ErrorGetCode());
                _exit(0);
            },
            ::testing::ExitedWithCode(0), "handle 0, error 1\n")
            << (sample ? "sample" : "stream");
    }
    // With the memory, the sample loads.
    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    const HSAMPLE loaded = BASS_SampleLoad(true, ogg.data(), 0, static_cast<DWORD>(ogg.size()), 1, 0);
    EXPECT_NE(loaded, 0u);
    BASS_SAMPLE info{};
    EXPECT_TRUE(BASS_SampleGetInfo(loaded, &info));
    EXPECT_EQ(info.length, 1200000u * 2);
    BASS_Free();
}

TEST(AudioLibrary, PlaysThroughTheDiskDriver) {
    ScopedEnvironment environment;
    TestFolder folder("vesk-audio");
    const std::string path = folder.file("output.raw");
    environment.set("SDL_AUDIODRIVER", "disk");
    environment.set("SDL_DISKAUDIOFILE", path);
    environment.set("SDL_DISKAUDIODELAY", "2");  // faster than real time
    BASS_DEVICEINFO info{};
    ASSERT_TRUE(BASS_GetDeviceInfo(1, &info));
    EXPECT_TRUE(info.flags & BASS_DEVICE_DEFAULT);
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
    std::string ogg = encodeOgg(makeTone(1000, 44100, 22050, 1, 0.8f), 1, 44100);
    HSAMPLE sample = BASS_SampleLoad(true, ogg.data(), 0, static_cast<DWORD>(ogg.size()), 1, 0);
    ASSERT_NE(sample, 0u);
    HCHANNEL channel = BASS_SampleGetChannel(sample, false);
    ASSERT_TRUE(BASS_ChannelSetAttribute(channel, BASS_ATTRIB_PAN, 1));
    ASSERT_TRUE(BASS_ChannelPlay(channel, false));
    // Wait (bounded) until the device has played the whole sound.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (BASS_ChannelIsActive(channel) == BASS_ACTIVE_PLAYING && std::chrono::steady_clock::now() < deadline)
        SDL_Delay(5);
    ASSERT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
    ASSERT_TRUE(BASS_Free());

    std::string raw = readFileBytes(path);
    ASSERT_GE(raw.size(), 22050u * 4);
    const auto* frames = reinterpret_cast<const int16_t*>(raw.data());
    size_t count = raw.size() / 4;
    // The tone is on the right only: find where it is loud and count its cycles there.
    size_t first = count, last = 0;
    int leftPeak = 0;
    for (size_t i = 0; i < count; ++i) {
        leftPeak = std::max(leftPeak, std::abs(int{frames[2 * i]}));
        if (std::abs(int{frames[2 * i + 1]}) > 8000) {
            first = std::min(first, i);
            last = i;
        }
    }
    EXPECT_EQ(leftPeak, 0);
    ASSERT_LT(first, last);
    EXPECT_NEAR(static_cast<double>(last - first), 22050, 200);
    int crossings = 0;
    for (size_t i = first + 1; i <= last; ++i)
        if ((frames[2 * i - 1] < 0) != (frames[2 * i + 1] < 0)) ++crossings;
    EXPECT_NEAR(crossings / 2.0, 500, 5);  // half a second of 1 kHz
}

// Music played through a device (SDL's disk driver), looping, started at a place and moved while
// it plays, comes out without a gap: every 10 ms of a second of it is heard (a move is a hard
// cut, not a gap).
//
// The device writes into a pipe of one buffer that the test reads, so it mixes a buffer only as the
// test takes one: a few buffers ahead of what the test has read, however busy the machine. After
// each buffer read the streams are decoded ahead as the library's decoding thread keeps them (on a
// loaded machine that thread may be held back longer than a device's buffers last), and the move
// is made while the device's thread is held before its next buffer.
TEST(AudioLibrary, AStreamPlaysThroughTheDeviceWithoutAGap) {
    ScopedEnvironment environment;
    TestFolder folder("vesk-audio-stream");
    const std::string path = folder.file("output.pipe");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Open for reading first, so that the device opens it for writing at once.
    const int pipe = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(pipe, 0);
    ASSERT_EQ(fcntl(pipe, F_SETFL, 0), 0);
    constexpr int bufferFrames = 1024;  // the library's device buffer
    ASSERT_GE(fcntl(pipe, F_SETPIPE_SZ, bufferFrames * 4), bufferFrames * 4);
    environment.set("SDL_AUDIODRIVER", "disk");
    environment.set("SDL_DISKAUDIOFILE", path);
    environment.set("SDL_DISKAUDIODELAY", "0");  // at the pace the pipe is read
    ASSERT_TRUE(BASS_Init(-1, 22050, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
    // At the end, also of a failed test: the device's thread ends once its last buffer is written.
    struct Closing {
        int pipe;
        ~Closing() {
            std::thread drain([this] {
                char rest[4096];
                while (read(pipe, rest, sizeof rest) > 0) {
                }
            });
            EXPECT_TRUE(BASS_Free());
            drain.join();
            close(pipe);
        }
    } closing{pipe};
    // The one device open in this process.
    SDL_AudioDeviceID device = 0;
    for (SDL_AudioDeviceID id = 1; id < 32 && !device; ++id)
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) device = id;
    ASSERT_NE(device, 0u);
    int16_t none[2];
    const auto decodeAhead = [&] { ASSERT_TRUE(platform::audioMixOutput(none, 0)); };

    const std::string ogg = encodeOgg(makeTone(300, 44100, 44100, 2, 0.5f), 2, 44100);
    const HSTREAM stream = BASS_StreamCreateFile(true, ogg.data(), 0, ogg.size(), BASS_SAMPLE_LOOP);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelSetPosition(stream, QWORD{30000} * 4, BASS_POS_BYTE));
    decodeAhead();
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    std::vector<int16_t> out;
    size_t first = 0;  // the first frame of the stream heard
    const auto heard = [&] { return first < out.size() / 2 ? out.size() / 2 - first : 0; };
    const auto readBuffer = [&] {
        const size_t at = out.size();
        out.resize(at + 2 * bufferFrames);
        auto* bytes = reinterpret_cast<char*>(out.data() + at);
        for (size_t got = 0; got < bufferFrames * 4;) {
            const ssize_t n = read(pipe, bytes + got, bufferFrames * 4 - got);
            ASSERT_GT(n, 0) << "the device stopped";
            got += static_cast<size_t>(n);
        }
        while (first < out.size() / 2 && std::abs(int{out[2 * first]}) < 1000) ++first;
        decodeAhead();
    };
    // The silence the device mixed before the stream played, then 400 ms of the stream.
    while (heard() < 8820 && out.size() / 2 < 30 * bufferFrames) ASSERT_NO_FATAL_FAILURE(readBuffer());
    ASSERT_GE(heard(), 8820u) << "the stream is heard";
    SDL_LockAudioDevice(device);
    const bool moved = BASS_ChannelSetPosition(stream, QWORD{10000} * 4, BASS_POS_BYTE);
    decodeAhead();
    SDL_UnlockAudioDevice(device);
    ASSERT_TRUE(moved);
    while (heard() < 22050) ASSERT_NO_FATAL_FAILURE(readBuffer());

    const int16_t* frames = out.data();
    // The tone at 0.5 of full scale: every 10 ms of the second is heard.
    for (size_t from = first; from + 220 <= first + 22050; from += 220) {
        double energy = 0;
        for (size_t i = from; i < from + 220; ++i) energy += double(frames[2 * i]) * frames[2 * i];
        ASSERT_GT(std::sqrt(energy / 220), 0.25 * 32767) << "a gap at frame " << from - first;
    }
}

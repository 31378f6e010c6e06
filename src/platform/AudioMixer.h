#pragma once
// The mixer behind the audio library: samples, their channels and streams, mixed into 16-bit
// stereo output. It knows no device and no clock: everything advances only as output is mixed,
// so it is driven and inspected on plain buffers. Not thread-safe: the library locks around it.
//
// A channel whose frames come at the output's rate is mixed frame for frame; any other (another
// rate, a pitch set or sliding) passes a band-limited resampler (libsamplerate's fastest sinc
// converter), so that nothing above the output's Nyquist frequency folds back into what is heard.
// Mixing allocates and frees nothing: a sample channel that ends is only marked, and the next
// call of another kind lets it go.
//
// Each call returns a library error code (BASS_OK on success).

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/AudioLibrary.h"
#include "platform/AudioSource.h"
#include "platform/PcmSource.h"

typedef struct SRC_STATE_tag SRC_STATE;

namespace platform {

class AudioMixer {
public:
    explicit AudioMixer(int outputRate);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    int outputRate() const { return rate; }

    int addSample(std::shared_ptr<const PcmData> pcm, DWORD max, DWORD flags, HSAMPLE& handle);
    int freeSample(HSAMPLE handle);
    int sampleInfo(HSAMPLE handle, BASS_SAMPLE& info) const;
    int sampleChannels(HSAMPLE handle, std::vector<HCHANNEL>& channels) const;
    // A new channel of the sample. When max channels exist: with BASS_SAMPLE_OVER_POS (and not
    // onlyNew) the channel furthest into the sample is taken over (its handle goes stale);
    // otherwise BASS_ERROR_NOCHAN.
    int getChannel(HSAMPLE handle, bool onlyNew, HCHANNEL& channel);

    // Takes a source whose frames play at its own rate; BASS_SAMPLE_LOOP loops it.
    int addStream(std::unique_ptr<AudioSource> source, DWORD flags, HSTREAM& handle);
    int freeStream(HSTREAM handle);
    // The source of a stream; null for another handle.
    const AudioSource* streamSource(HSTREAM handle) const;

    int play(DWORD handle, bool restart);
    // A sample channel is released; a stream keeps its position.
    int stop(DWORD handle);
    int isActive(DWORD handle, DWORD& state) const;
    int setAttribute(DWORD handle, DWORD attrib, float value);
    int getAttribute(DWORD handle, DWORD attrib, float& value) const;
    // A straight line from the current value to the target over timeMs of output; a negative
    // volume target fades to 0 and then stops the channel. Time 0 sets at once.
    int slideAttribute(DWORD handle, DWORD attrib, float value, DWORD timeMs);
    int length(DWORD handle, QWORD& bytes) const;
    // The place of the frame being heard.
    int position(DWORD handle, QWORD& bytes) const;
    int setPosition(DWORD handle, QWORD bytes);

    // Global volumes (BASS_CONFIG_GVOL_*), 0..10000.
    int setGlobalVolume(DWORD option, DWORD value);
    DWORD globalVolume(DWORD option) const;

    // Pausing fades the whole output out over a few milliseconds, as it plays on; after that, mix
    // writes silence and nothing moves. Running again fades the output in from where it stopped.
    void setRunning(bool run) { running = run; }
    bool isRunning() const { return running; }
    // Frames the fades of the output take.
    int rampFrames() const { return ramp; }
    // Stops every channel, as the library's BASS_Stop.
    void stopAll();

    // Mixes the playing channels into frames of 16-bit stereo output. The sum passes a limiter:
    // below its threshold (-1 dBFS) the mix is untouched; louder moments are turned down by a gain
    // that moves smoothly, and the few samples its attack lets through are bent under a ceiling
    // (-0.2 dBFS), so that no sample reaches full scale and none is clipped.
    void mix(int16_t* out, int frames);

    // Counts, for the output's description.
    int sampleCount() const { return static_cast<int>(samples.size()); }
    int playingCount() const;

    // Frames a channel is mixed in at a time, and the most input frames a resampler is given.
    static constexpr int kBlockFrames = 256;
    static constexpr int kInputFrames = 512;
    // Frames a channel that plays at the output's rate keeps of what it played, so that a
    // resampler can take over from it in step when its pitch changes.
    static constexpr int kHistoryFrames = 128;

private:
    struct Sample {
        std::shared_ptr<const PcmData> pcm;
        DWORD max = 1;
        DWORD flags = 0;
        std::vector<HCHANNEL> channels;
    };
    struct Slide {
        bool active = false;
        float from = 0, to = 0;
        uint64_t total = 0, done = 0;
    };
    struct ResamplerDeleter {
        void operator()(SRC_STATE* state) const;
    };
    struct Channel {
        HSAMPLE sample = 0;  // 0 for a stream
        std::unique_ptr<AudioSource> source;
        bool loop = false;
        bool playing = false;
        // A stream that ran out (it plays again from the start), a sample channel that ended (let
        // go by the next call).
        bool ended = false;
        float freq = 0;  // 0: the source's own rate
        float volume = 1, pan = 0;
        Slide slides[3];  // frequency, volume, pan
        bool stopAtSlideEnd = false;
        // What the channel put into the mix at the last frame mixed.
        float last[2] = {0, 0};

        // The resampler, made on the main thread for a channel that may need it; used once the
        // channel's frames do not come at the output's rate.
        std::unique_ptr<SRC_STATE, ResamplerDeleter> resampler;
        bool resampling = false;
        double ratio = 0;  // output frames per input frame, as last given to the resampler
        // Frames read from the source that the resampler has not taken yet.
        std::array<float, kInputFrames * 2> input{};
        int inputFrames = 0;
        // The source gave its last frame: the resampler is emptied.
        bool drained = false;
        // Output the resampler makes before it is in step with what was already heard.
        int discard = 0;
        // The place of the frame heard now, in source frames, while resampling.
        double heard = 0;
        // The last frames played at the output's rate (a ring), and how many it holds.
        std::array<float, kHistoryFrames * 2> history{};
        int historyFrames = 0, historyNext = 0;
    };

    DWORD newHandle() { return nextHandle++; }
    Channel* findChannel(DWORD handle);
    const Channel* findChannel(DWORD handle) const;
    void releaseChannel(DWORD handle);
    // Lets go of the sample channels that ended while mixing.
    void collect();
    // A playing channel is cut off: what it last put into the mix fades out on its own instead of
    // dropping to nothing in one step.
    void cut(Channel& c);
    float& attribute(Channel& c, DWORD attrib);
    uint64_t positionFrames(const Channel& c) const;
    // The channel starts afresh at its source's place (a seek or a restart).
    void restartAt(Channel& c);
    // Makes the channel's resampler when its rate is not the output's.
    void prepareResampler(Channel& c);
    // The channel's frequency after 'frames' more output frames of its slide.
    double frequencyAfter(const Channel& c, int frames) const;
    // Up to 'frames' output frames of the channel's own frames (its source's channel count) at
    // unit gain; fewer when the source ended or has no more ready.
    int produce(Channel& c, float* out, int frames);
    void keepHistory(Channel& c, const float* frames, int count);
    void startResampling(Channel& c, double ratio);
    // Mixes one channel into acc (stereo floats); false when the channel stopped or ended.
    bool mixChannel(Channel& c, float* acc, int frames);
    // The limiter over a block of the mix (stereo floats), in place.
    void limit(float* stereo, int frames);
    int bytesPerFrame(const Channel& c) const { return c.source->channels() * 2; }

    int rate;
    bool running = true;
    DWORD nextHandle = 1;
    DWORD gvol[3] = {10000, 10000, 10000};
    std::map<HSAMPLE, Sample> samples;
    std::map<DWORD, Channel> channels;
    // A block of the mix, and of one channel's frames.
    std::array<float, kBlockFrames * 2> accumulator{};
    std::array<float, kBlockFrames * 2> channelFrames{};
    // Where a resampler's output is dropped while it catches up.
    std::array<float, kBlockFrames * 2> droppedFrames{};
    // The fades of the whole output at a pause and a resume: their length in frames, and the
    // output's gain in steps of it (ramp: full gain, 0: silent).
    int ramp = 1;
    int outputLevel = 1;
    // What cut-off channels last put into the mix, fading out (stereo), and its factor a frame.
    float residual[2] = {0, 0};
    float residualDecay = 0;
    // The limiter's gain on the mix: it falls within a millisecond where the mix would go past
    // the limiter's threshold and comes back over a fifth of a second.
    float limiterGain = 1.0f;
};

}  // namespace platform

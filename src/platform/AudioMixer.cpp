/*
 * Keeps samples, their channels and streams in maps keyed by handles drawn from one counter, and
 * mixes every playing channel into 16-bit stereo in blocks of at most kBlockFrames frames. Most
 * calls that change state first run collect, which lets go of the sample channels that mixing only
 * marked as ended. Inside mix, produce gives each channel's frames, either read frame for frame or
 * passed through its libsamplerate resampler. mixChannel then applies per-frame slides, volume,
 * pan and global volume and sums the result. After that the residual of cut-off channels, the
 * pause/resume ramp and the limiter shape the block before it is converted. Resamplers are made by
 * prepareResampler outside mix, and startResampling primes one with the kept history so the switch
 * stays in step.
 */
#include "platform/AudioMixer.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Positive frequencies are clamped into this range; 0 is kept apart and means the source's own
// rate.
constexpr float minFrequency = 100.0f;
constexpr float maxFrequency = 200000.0f;

// The limiter: the level its gain holds the mix at, the ceiling no sample passes, and the times
// its gain takes to fall and to come back (each to within 1/e).
constexpr float limiterThreshold = 0.89f;
constexpr float limiterCeiling = 0.98f;
constexpr double limiterAttackSeconds = 0.001;
constexpr double limiterReleaseSeconds = 0.2;

// Above the threshold a value is bent smoothly towards the ceiling, which it never reaches.
float underCeiling(float v) {
    // The curve joins the straight line at the threshold with slope 1, so there is no kink; e.g.
    // 0.95 gives 0.89 + 0.09 * tanh(0.667) ≈ 0.9425.
    const float a = std::fabs(v);
    if (a <= limiterThreshold) return v;
    const float room = limiterCeiling - limiterThreshold;
    return std::copysign(limiterThreshold + room * std::tanh((a - limiterThreshold) / room), v);
}

// A pause or a resume fades the whole output over this time; what a cut-off channel last put into
// the mix fades with this time constant (to within 1/e).
constexpr double outputRampSeconds = 0.005;
constexpr double cutFadeSeconds = 0.002;

// Turns an attribute code into an index of Channel::slides; mixChannel turns an index back with a
// + 1, so the two must stay inverses.
int slot(DWORD attrib) { return static_cast<int>(attrib) - 1; }

bool validAttribute(DWORD attrib) {
    return attrib == BASS_ATTRIB_FREQ || attrib == BASS_ATTRIB_VOL || attrib == BASS_ATTRIB_PAN;
}

// The value an attribute is kept at; false when it is not acceptable at all.
bool normalise(DWORD attrib, float& value) {
    // NaN is refused first because std::clamp would pass it through unchanged.
    if (std::isnan(value)) return false;
    switch (attrib) {
        case BASS_ATTRIB_FREQ:
            if (value < 0) return false;
            // A positive value below 100 becomes 100; 0 is left alone so that it keeps meaning
            // "the source's rate".
            if (value > 0) value = std::clamp(value, minFrequency, maxFrequency);
            return true;
        case BASS_ATTRIB_VOL: value = std::clamp(value, 0.0f, 1.0f); return true;
        case BASS_ATTRIB_PAN: value = std::clamp(value, -1.0f, 1.0f); return true;
    }
    return false;
}

}  // namespace

AudioMixer::AudioMixer(int outputRate) : rate(outputRate > 0 ? outputRate : 44100) {
    // At 44100 Hz, 44100 * 0.005 = 220.5 rounds to 221 frames; std::max keeps at least one frame
    // at any rate. outputLevel starts at ramp, so a new mixer plays at full gain.
    ramp = std::max(1, static_cast<int>(std::lround(rate * outputRampSeconds)));
    outputLevel = ramp;
    // The per-frame factor that takes the residual to 1/e after cutFadeSeconds; at 44100 Hz that
    // is exp(-1/88.2) ≈ 0.9887.
    residualDecay = static_cast<float>(std::exp(-1.0 / (cutFadeSeconds * rate)));
}

AudioMixer::~AudioMixer() = default;

void AudioMixer::ResamplerDeleter::operator()(SRC_STATE* state) const { src_delete(state); }

void AudioMixer::cut(Channel& c) {
    // Nothing of it is heard while the output stands faded out.
    if (c.playing && outputLevel > 0) {
        // The residual is added to every following output frame in mix and shrinks there by
        // residualDecay, so a cut channel decays instead of stepping to silence.
        residual[0] += c.last[0];
        residual[1] += c.last[1];
    }
    // Zeroing last means a second cut of the same channel adds nothing more.
    c.last[0] = c.last[1] = 0;
}

int AudioMixer::addSample(std::shared_ptr<const PcmData> pcm, DWORD max, DWORD flags, HSAMPLE& handle) {
    collect();
    // The handle is 0 on every failure path.
    handle = 0;
    if (!pcm || pcm->channels < 1 || pcm->channels > 2 || pcm->rate <= 0) return BASS_ERROR_FORMAT;
    if (pcm->frames() == 0) return BASS_ERROR_EMPTY;
    // The sample's length in 16-bit bytes must fit in 31 bits, because sampleInfo reports it as a
    // DWORD byte count.
    if (pcm->frames() * pcm->channels * 2 > 0x7fffffffu) return BASS_ERROR_MEM;
    if (max < 1 || max > 65535) return BASS_ERROR_ILLPARAM;
    handle = newHandle();
    Sample& s = samples[handle];
    s.pcm = std::move(pcm);
    s.max = max;
    s.flags = flags;
    return BASS_OK;
}

int AudioMixer::freeSample(HSAMPLE handle) {
    collect();
    auto it = samples.find(handle);
    if (it == samples.end()) return BASS_ERROR_HANDLE;
    // collect ran just before, so every handle in the list still has an entry in channels.
    for (HCHANNEL c : it->second.channels) {
        cut(channels.at(c));
        channels.erase(c);
    }
    samples.erase(it);
    return BASS_OK;
}

int AudioMixer::sampleInfo(HSAMPLE handle, BASS_SAMPLE& info) const {
    auto it = samples.find(handle);
    if (it == samples.end()) return BASS_ERROR_HANDLE;
    const Sample& s = it->second;
    info = {};
    info.freq = static_cast<DWORD>(s.pcm->rate);
    // Per-sample defaults are fixed here: volume 1, pan 0 and 16-bit resolution, whatever the
    // channels are set to.
    info.volume = 1.0f;
    info.pan = 0.0f;
    info.flags = s.flags;
    info.length = static_cast<DWORD>(s.pcm->frames() * s.pcm->channels * 2);
    info.max = s.max;
    info.origres = 16;
    info.chans = static_cast<DWORD>(s.pcm->channels);
    return BASS_OK;
}

int AudioMixer::sampleChannels(HSAMPLE handle, std::vector<HCHANNEL>& list) const {
    auto it = samples.find(handle);
    if (it == samples.end()) return BASS_ERROR_HANDLE;
    list.clear();
    // This call cannot collect, so ended channels still in the list are filtered out through
    // findChannel.
    for (HCHANNEL c : it->second.channels)
        if (findChannel(c)) list.push_back(c);
    return BASS_OK;
}

int AudioMixer::getChannel(HSAMPLE handle, bool onlyNew, HCHANNEL& channel) {
    collect();
    channel = 0;
    auto it = samples.find(handle);
    if (it == samples.end()) return BASS_ERROR_HANDLE;
    Sample& s = it->second;
    if (s.channels.size() >= s.max) {
        // The override is used only when the flags' bits under the BASS_SAMPLE_OVER_DIST mask
        // equal BASS_SAMPLE_OVER_POS and the caller allows an existing channel to be taken.
        if (onlyNew || (s.flags & BASS_SAMPLE_OVER_DIST) != BASS_SAMPLE_OVER_POS) return BASS_ERROR_NOCHAN;
        // Take over the channel furthest into the sample (the first of equals).
        HCHANNEL victim = s.channels.front();
        uint64_t furthest = positionFrames(channels.at(victim));
        for (HCHANNEL c : s.channels) {
            uint64_t p = positionFrames(channels.at(c));
            // A strict greater-than keeps the earliest of equal positions.
            if (p > furthest) {
                furthest = p;
                victim = c;
            }
        }
        // releaseChannel removes the victim from s.channels, so the vector gets back below max
        // before the new handle is appended.
        releaseChannel(victim);
    }
    channel = newHandle();
    // A new channel starts stopped, at its source's own rate, with volume 1 and pan 0; play must
    // be called before it is heard.
    Channel& c = channels[channel];
    c.sample = handle;
    c.source = std::make_unique<PcmSource>(s.pcm);
    c.loop = (s.flags & BASS_SAMPLE_LOOP) != 0;
    c.source->setLooping(c.loop);
    // The resampler is made here, outside mix, only if the source's rate differs from the
    // output's.
    prepareResampler(c);
    s.channels.push_back(channel);
    return BASS_OK;
}

int AudioMixer::addStream(std::unique_ptr<AudioSource> source, DWORD flags, HSTREAM& handle) {
    collect();
    handle = 0;
    if (!source || source->channels() < 1 || source->channels() > 2 || source->rate() <= 0) return BASS_ERROR_FORMAT;
    handle = newHandle();
    Channel& c = channels[handle];
    c.source = std::move(source);
    c.loop = (flags & BASS_SAMPLE_LOOP) != 0;
    c.source->setLooping(c.loop);
    prepareResampler(c);
    return BASS_OK;
}

int AudioMixer::freeStream(HSTREAM handle) {
    collect();
    auto it = channels.find(handle);
    // A sample channel is refused even though it lives in the same map; it must be stopped or its
    // sample freed.
    if (it == channels.end() || it->second.sample != 0) return BASS_ERROR_HANDLE;
    cut(it->second);
    channels.erase(it);
    return BASS_OK;
}

const AudioSource* AudioMixer::streamSource(HSTREAM handle) const {
    const Channel* c = findChannel(handle);
    return c && c->sample == 0 ? c->source.get() : nullptr;
}

AudioMixer::Channel* AudioMixer::findChannel(DWORD handle) {
    auto it = channels.find(handle);
    // An ended sample channel is hidden as if already gone. An ended stream is still found, so
    // play can restart it.
    return it == channels.end() || (it->second.sample != 0 && it->second.ended) ? nullptr : &it->second;
}

const AudioMixer::Channel* AudioMixer::findChannel(DWORD handle) const {
    auto it = channels.find(handle);
    return it == channels.end() || (it->second.sample != 0 && it->second.ended) ? nullptr : &it->second;
}

void AudioMixer::releaseChannel(DWORD handle) {
    auto it = channels.find(handle);
    if (it == channels.end()) return;
    // Cutting before erasing keeps the channel's last output fading in the residual.
    cut(it->second);
    if (it->second.sample != 0) {
        auto s = samples.find(it->second.sample);
        if (s != samples.end()) std::erase(s->second.channels, handle);
    }
    channels.erase(it);
}

void AudioMixer::collect() {
    for (auto it = channels.begin(); it != channels.end();) {
        // The next iterator is taken first because releaseChannel erases the current map node;
        // other nodes stay valid.
        auto next = std::next(it);
        if (it->second.sample != 0 && it->second.ended) releaseChannel(it->first);
        it = next;
    }
}

float& AudioMixer::attribute(Channel& c, DWORD attrib) {
    if (attrib == BASS_ATTRIB_FREQ) return c.freq;
    if (attrib == BASS_ATTRIB_VOL) return c.volume;
    // Any code other than frequency or volume lands on pan, so callers check validAttribute first.
    return c.pan;
}

uint64_t AudioMixer::positionFrames(const Channel& c) const {
    // While frames are read frame for frame, the source's read place is also the frame heard. Once
    // resampling, the resampler holds input back, so the tracked heard place is used instead.
    return c.resampling ? static_cast<uint64_t>(c.heard) : c.source->tell();
}

void AudioMixer::prepareResampler(Channel& c) {
    // Once made, a resampler stays with the channel until it is freed.
    if (c.resampler) return;
    const double freq = c.freq > 0 ? c.freq : static_cast<double>(c.source->rate());
    // With no slide and the output's exact rate, no resampler is made, and produce then reads
    // frame for frame.
    if (freq == rate && !c.slides[slot(BASS_ATTRIB_FREQ)].active) return;
    int error = 0;
    c.resampler.reset(src_new(SRC_SINC_FASTEST, c.source->channels(), &error));
}

void AudioMixer::restartAt(Channel& c) {
    // The resampler object is kept. The next produce either reads frame for frame again or calls
    // startResampling, which resets it. History is cleared so that frames from before the seek are
    // never fed into it.
    c.resampling = false;
    c.inputFrames = 0;
    c.drained = false;
    c.discard = 0;
    c.historyFrames = c.historyNext = 0;
    c.ended = false;
}

int AudioMixer::play(DWORD handle, bool restart) {
    collect();
    Channel* c = findChannel(handle);
    if (!c) return BASS_ERROR_HANDLE;
    // An ended stream needs a restart because its source stands at its end.
    if (restart || c->ended) {
        if (!c->source->seek(0)) return BASS_ERROR_POSITION;
        restartAt(*c);
    }
    c->playing = true;
    return BASS_OK;
}

int AudioMixer::stop(DWORD handle) {
    collect();
    Channel* c = findChannel(handle);
    if (!c) return BASS_ERROR_HANDLE;
    // Stopping a sample channel releases it, so its handle goes stale.
    if (c->sample != 0) {
        releaseChannel(handle);
        return BASS_OK;
    }
    cut(*c);
    c->playing = false;
    // Slides and a pending fade-to-stop are dropped, so a later play resumes at the current
    // values.
    for (Slide& s : c->slides) s.active = false;
    c->stopAtSlideEnd = false;
    return BASS_OK;
}

int AudioMixer::isActive(DWORD handle, DWORD& state) const {
    state = BASS_ACTIVE_STOPPED;
    const Channel* c = findChannel(handle);
    if (!c) return BASS_ERROR_HANDLE;
    state = c->playing ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_STOPPED;
    return BASS_OK;
}

int AudioMixer::setAttribute(DWORD handle, DWORD attrib, float value) {
    collect();
    Channel* c = findChannel(handle);
    if (!c) return BASS_ERROR_HANDLE;
    if (!validAttribute(attrib)) return BASS_ERROR_ILLTYPE;
    if (!normalise(attrib, value)) return BASS_ERROR_ILLPARAM;
    attribute(*c, attrib) = value;
    // A set value ends any slide of the same attribute; a volume set also cancels a stop at a
    // fade's end.
    c->slides[slot(attrib)].active = false;
    if (attrib == BASS_ATTRIB_VOL) c->stopAtSlideEnd = false;
    if (attrib == BASS_ATTRIB_FREQ) prepareResampler(*c);
    return BASS_OK;
}

int AudioMixer::getAttribute(DWORD handle, DWORD attrib, float& value) const {
    const Channel* c = findChannel(handle);
    if (!c) return BASS_ERROR_HANDLE;
    if (!validAttribute(attrib)) return BASS_ERROR_ILLTYPE;
    if (attrib == BASS_ATTRIB_FREQ) value = c->freq > 0 ? c->freq : static_cast<float>(c->source->rate());
    else value = attrib == BASS_ATTRIB_VOL ? c->volume : c->pan;
    return BASS_OK;
}

int AudioMixer::slideAttribute(DWORD handle, DWORD attrib, float value, DWORD timeMs) {
    collect();
    Channel* c = findChannel(handle);
    if (!c) return BASS_ERROR_HANDLE;
    if (!validAttribute(attrib)) return BASS_ERROR_ILLTYPE;
    // A negative volume target means "fade to 0, then stop"; normalise would otherwise clamp it to
    // 0 and lose the stop.
    bool stopAtEnd = attrib == BASS_ATTRIB_VOL && value < 0;
    if (stopAtEnd) value = 0;
    if (!normalise(attrib, value)) return BASS_ERROR_ILLPARAM;
    float from = attribute(*c, attrib);
    if (attrib == BASS_ATTRIB_FREQ) {
        // 0 stands for the source's own rate: slide from and to the real rate.
        if (from == 0) from = static_cast<float>(c->source->rate());
        if (value == 0) value = static_cast<float>(c->source->rate());
    }
    // Output frames the slide lasts, computed in 64 bits so that timeMs * rate cannot overflow;
    // e.g. 250 ms at 44100 Hz gives 11025. Times shorter than one frame give 0 and set the value
    // at once.
    uint64_t total = static_cast<uint64_t>(timeMs) * static_cast<uint64_t>(rate) / 1000u;
    if (total == 0) {
        attribute(*c, attrib) = value;
        c->slides[slot(attrib)].active = false;
        if (attrib == BASS_ATTRIB_FREQ) prepareResampler(*c);
        // stop also releases a sample channel, exactly as if the fade had run to its end.
        if (stopAtEnd) return stop(handle);
        if (attrib == BASS_ATTRIB_VOL) c->stopAtSlideEnd = false;
        return BASS_OK;
    }
    // For frequency this replaces 0 with the real rate, so after the slide freq holds an explicit
    // rate.
    attribute(*c, attrib) = from;
    c->slides[slot(attrib)] = Slide{true, from, value, total, 0};
    if (attrib == BASS_ATTRIB_VOL) c->stopAtSlideEnd = stopAtEnd;
    if (attrib == BASS_ATTRIB_FREQ) prepareResampler(*c);
    return BASS_OK;
}

int AudioMixer::length(DWORD handle, QWORD& bytes) const {
    bytes = 0;
    const Channel* c = findChannel(handle);
    if (!c) return BASS_ERROR_HANDLE;
    // Bytes are counted as 16-bit samples of the source's channel count.
    bytes = c->source->lengthFrames() * static_cast<QWORD>(bytesPerFrame(*c));
    return BASS_OK;
}

int AudioMixer::position(DWORD handle, QWORD& bytes) const {
    bytes = 0;
    const Channel* c = findChannel(handle);
    if (!c) return BASS_ERROR_HANDLE;
    bytes = positionFrames(*c) * static_cast<QWORD>(bytesPerFrame(*c));
    return BASS_OK;
}

int AudioMixer::setPosition(DWORD handle, QWORD bytes) {
    collect();
    Channel* c = findChannel(handle);
    if (!c) return BASS_ERROR_HANDLE;
    // A byte count inside a frame rounds down; e.g. 1003 bytes of stereo (4 bytes a frame) is
    // frame 250.
    uint64_t frame = bytes / static_cast<QWORD>(bytesPerFrame(*c));
    // The very end is a position too: a stream put there ends (or loops) at once.
    if (frame > c->source->lengthFrames() || !c->source->seek(frame)) return BASS_ERROR_POSITION;
    restartAt(*c);
    return BASS_OK;
}

int AudioMixer::setGlobalVolume(DWORD option, DWORD value) {
    if (option < BASS_CONFIG_GVOL_SAMPLE || option > BASS_CONFIG_GVOL_MUSIC) return BASS_ERROR_ILLTYPE;
    if (value > 10000) return BASS_ERROR_ILLPARAM;
    // Index 0 is the one mixChannel reads for sample channels and index 1 for streams.
    gvol[option - BASS_CONFIG_GVOL_SAMPLE] = value;
    return BASS_OK;
}

DWORD AudioMixer::globalVolume(DWORD option) const {
    if (option < BASS_CONFIG_GVOL_SAMPLE || option > BASS_CONFIG_GVOL_MUSIC) return 0;
    return gvol[option - BASS_CONFIG_GVOL_SAMPLE];
}

void AudioMixer::stopAll() {
    collect();
    std::vector<DWORD> handles;
    // Handles are copied first because stop can erase entries from channels.
    for (auto& [h, c] : channels) handles.push_back(h);
    for (DWORD h : handles) {
        Channel* c = findChannel(h);
        // Every sample channel is released, playing or not; a stream is touched only when playing.
        if (c && (c->playing || c->sample != 0)) stop(h);
    }
}

int AudioMixer::playingCount() const {
    int n = 0;
    // An ended sample channel is not counted even if its playing flag was never cleared.
    for (auto& [h, c] : channels) n += c.playing && !(c.sample != 0 && c.ended) ? 1 : 0;
    return n;
}

double AudioMixer::frequencyAfter(const Channel& c, int frames) const {
    const Slide& s = c.slides[slot(BASS_ATTRIB_FREQ)];
    if (s.active) {
        // done is capped at total, so a query past the slide's end gives its target.
        const uint64_t done = std::min(s.total, s.done + static_cast<uint64_t>(frames));
        // E.g. from 22050 to 44100 over 1000 frames, with 500 done and 256 asked: 756/1000 of the
        // way, about 38720.
        return s.from + (s.to - s.from) * (static_cast<double>(done) / static_cast<double>(s.total));
    }
    return c.freq > 0 ? c.freq : static_cast<double>(c.source->rate());
}

void AudioMixer::keepHistory(Channel& c, const float* frames, int count) {
    const int width = c.source->channels();
    // Only the last kHistoryFrames of a block can matter, so a 256-frame block copies just its
    // final 128.
    const int first = std::max(0, count - kHistoryFrames);
    for (int i = first; i < count; ++i) {
        std::copy_n(frames + i * width, width, &c.history[static_cast<size_t>(c.historyNext * width)]);
        c.historyNext = (c.historyNext + 1) % kHistoryFrames;
    }
    c.historyFrames = std::min(kHistoryFrames, c.historyFrames + (count - first));
}

void AudioMixer::startResampling(Channel& c, double ratio) {
    // Resetting clears filter state left by any earlier run of the same resampler.
    src_reset(c.resampler.get());
    src_set_ratio(c.resampler.get(), ratio);
    c.resampling = true;
    c.ratio = ratio;
    // At the output's rate, the source's read place is the frame being heard, so heard starts from
    // it.
    c.heard = static_cast<double>(c.source->tell());
    // What the channel played at the output's rate goes in first, so that the resampler's filter
    // starts in step; its output over those frames was heard already.
    const int width = c.source->channels();
    c.inputFrames = 0;
    for (int i = 0; i < c.historyFrames; ++i) {
        // The oldest kept frame comes first; e.g. with next at 10 and 128 frames kept, reading
        // starts at slot 10.
        const int at = (c.historyNext - c.historyFrames + i + kHistoryFrames) % kHistoryFrames;
        std::copy_n(&c.history[static_cast<size_t>(at * width)], width, &c.input[static_cast<size_t>(c.inputFrames * width)]);
        ++c.inputFrames;
    }
    // The primed frames stand for output already played, about historyFrames * ratio frames; e.g.
    // 128 frames at ratio 0.5 gives 64 to drop.
    c.discard = static_cast<int>(std::lround(c.historyFrames * ratio));
    c.historyFrames = c.historyNext = 0;
}

int AudioMixer::produce(Channel& c, float* out, int frames) {
    const int width = c.source->channels();
    // The ratio aimed for at the end of this block, taken from where a frequency slide will be by
    // then.
    const double ratio = static_cast<double>(rate) / frequencyAfter(c, frames);
    const bool sliding = c.slides[slot(BASS_ATTRIB_FREQ)].active;
    // Once resampling has started, it continues even if the ratio comes back to 1; only restartAt
    // returns the channel to frame-for-frame reading. Without a resampler, frames are always read
    // as they are.
    if (!c.resampling && ((ratio == 1.0 && !sliding) || !c.resampler)) {
        // At the output's rate: frame for frame.
        const int n = static_cast<int>(c.source->read(out, static_cast<size_t>(frames)));
        keepHistory(c, out, n);
        if (c.source->ended()) c.drained = true;
        return n;
    }
    // It starts at the pitch it has now; a slide moves on from there over the block.
    if (!c.resampling) startResampling(c, static_cast<double>(rate) / frequencyAfter(c, 0));
    // A pitch set at once changes at once; a slide's pitch moves smoothly over the block.
    if (!sliding && ratio != c.ratio && c.discard == 0) {
        src_set_ratio(c.resampler.get(), ratio);
        c.ratio = ratio;
    }
    const double ratioBefore = c.ratio;
    int made = 0;
    while (made < frames && !c.drained) {
        // The input buffer is topped up to at most kInputFrames frames before each pass.
        if (c.inputFrames < kInputFrames && !c.source->ended()) {
            c.inputFrames += static_cast<int>(c.source->read(&c.input[static_cast<size_t>(c.inputFrames * width)],
                                                             static_cast<size_t>(kInputFrames - c.inputFrames)));
        }
        const bool last = c.source->ended();
        // While it catches up with what was heard, it runs at the pitch it started at, and its
        // output is dropped.
        const bool catchingUp = c.discard > 0;
        SRC_DATA data{};
        data.data_in = c.input.data();
        data.input_frames = c.inputFrames;
        data.data_out = catchingUp ? droppedFrames.data() : out + made * width;
        // Caught-up output goes to droppedFrames, never more than that buffer or the frames still
        // to drop.
        data.output_frames = catchingUp ? std::min(c.discard, kBlockFrames) : frames - made;
        data.src_ratio = catchingUp ? ratioBefore : ratio;
        data.end_of_input = last ? 1 : 0;
        // A converter error ends the channel as if its source had run out.
        if (src_process(c.resampler.get(), &data) != 0) {
            c.drained = true;
            break;
        }
        const int used = static_cast<int>(data.input_frames_used);
        const int generated = static_cast<int>(data.output_frames_gen);
        if (used > 0) {
            // Unused input is moved to the front so the next read appends after it.
            std::memmove(c.input.data(), c.input.data() + used * width, static_cast<size_t>((c.inputFrames - used) * width) * sizeof(float));
            c.inputFrames -= used;
        }
        if (catchingUp) {
            c.discard -= generated;
            // With no progress made, the loop stops rather than spinning; the catch-up goes on in
            // the next block.
            if (generated == 0 && used == 0) break;
            continue;
        }
        made += generated;
        if (generated == 0 && used == 0) {
            // Emptied after the source's last frame, or no more frames ready yet.
            if (last) c.drained = true;
            break;
        }
    }
    // Until the dropped output is all gone, the recorded ratio stays the one the catch-up runs at.
    if (c.discard == 0) c.ratio = ratio;
    // The place heard moves by the input the output stood for.
    c.heard += made / ((ratioBefore + ratio) / 2.0);
    const double length = static_cast<double>(c.source->lengthFrames());
    // A looping channel wraps its heard place into the length; any other is held at its end.
    if (c.loop && length > 0) c.heard = std::fmod(c.heard, length);
    else c.heard = std::min(c.heard, length);
    return made;
}

bool AudioMixer::mixChannel(Channel& c, float* acc, int frames) {
    // A fade that stops the channel takes no more of the source than it plays.
    const Slide& fade = c.slides[slot(BASS_ATTRIB_VOL)];
    // E.g. with a fade of 1000 frames and 900 done, at most 100 frames are read, so the fade's end
    // falls on the last frame produced.
    if (c.stopAtSlideEnd && fade.active) frames = static_cast<int>(std::min<uint64_t>(frames, fade.total - fade.done));
    const int made = produce(c, channelFrames.data(), frames);
    const bool mono = c.source->channels() == 1;
    // Global volume 0..10000 becomes a 0..1 factor.
    const float global = static_cast<float>(gvol[c.sample != 0 ? 0 : 1]) / 10000.0f;
    for (int i = 0; i < made; ++i) {
        // Slides move one output frame at a time.
        for (int a = 0; a < 3; ++a) {
            Slide& s = c.slides[a];
            if (!s.active) continue;
            // Slides advance only over frames actually produced, so a source that is short of
            // frames also holds its slides back.
            ++s.done;
            float& value = attribute(c, static_cast<DWORD>(a + 1));
            if (s.done >= s.total) {
                value = s.to;
                s.active = false;
                if (a == 1 && c.stopAtSlideEnd) {
                    c.last[0] = c.last[1] = 0;
                    // Volume is 0 at this point, so there is nothing to fade. Because frames were
                    // capped above, this is the final frame produced.
                    return false;
                }
            } else {
                value = s.from + (s.to - s.from) * static_cast<float>(static_cast<double>(s.done) / static_cast<double>(s.total));
            }
        }
        const float gain = c.volume * global;
        // Pan only turns one side down; e.g. pan 0.5 gives left 0.5 * gain and right full gain.
        const float left = gain * std::min(1.0f, 1.0f - c.pan);
        const float right = gain * std::min(1.0f, 1.0f + c.pan);
        // A mono frame feeds both sides from its one sample.
        const float* frame = &channelFrames[static_cast<size_t>(mono ? i : 2 * i)];
        c.last[0] = left * frame[0];
        c.last[1] = right * frame[mono ? 0 : 1];
        acc[2 * i] += c.last[0];
        acc[2 * i + 1] += c.last[1];
    }
    if (c.drained) {
        // It ended by itself: nothing to fade out.
        c.last[0] = c.last[1] = 0;
        // For a stream, mix then clears playing; ended makes the next play start again from the
        // beginning.
        c.ended = true;
        return false;
    }
    return true;
}

void AudioMixer::limit(float* stereo, int frames) {
    // Per-frame smoothing factors for the attack and release time constants; at 44100 Hz these are
    // about 0.0224 and 0.000113.
    const float attack = static_cast<float>(1.0 - std::exp(-1.0 / (limiterAttackSeconds * rate)));
    const float release = static_cast<float>(1.0 - std::exp(-1.0 / (limiterReleaseSeconds * rate)));
    for (int i = 0; i < frames; ++i) {
        float& left = stereo[2 * i];
        float& right = stereo[2 * i + 1];
        const float peak = std::max(std::fabs(left), std::fabs(right));
        // The gain that would bring this frame's louder side to the threshold; e.g. a peak of 1.2
        // wants 0.89 / 1.2 ≈ 0.742.
        const float wanted = peak > limiterThreshold ? limiterThreshold / peak : 1.0f;
        // A falling gain follows at the attack rate and a rising one at the release rate.
        limiterGain += (wanted - limiterGain) * (wanted < limiterGain ? attack : release);
        // Back at exactly 1: quiet output passes bit for bit.
        if (limiterGain > 0.99999f) limiterGain = 1.0f;
        left = underCeiling(left * limiterGain);
        right = underCeiling(right * limiterGain);
    }
}

void AudioMixer::mix(int16_t* out, int frames) {
    if (frames <= 0) return;
    // The whole buffer is zeroed first, so an early return while paused leaves silence in the
    // rest.
    std::fill(out, out + 2 * frames, int16_t{0});
    for (int done = 0; done < frames;) {
        int block = std::min(kBlockFrames, frames - done);
        if (!running) {
            // Only the frames the fade-out still takes are mixed; after them nothing moves.
            block = std::min(block, outputLevel);
            if (block <= 0) {
                // Once faded out, any residual is dropped rather than kept until the next resume.
                residual[0] = residual[1] = 0;
                return;
            }
        }
        float* acc = accumulator.data();
        std::fill(acc, acc + 2 * block, 0.0f);
        for (auto& [handle, c] : channels) {
            if (!c.playing || (c.sample != 0 && c.ended)) continue;
            if (mixChannel(c, acc, block)) continue;
            // A sample channel that ended is let go by the next call; a stream that ran out (or
            // faded out) stops where it is, and one that ran out plays again from the start.
            c.playing = false;
            for (Slide& s : c.slides) s.active = false;
            c.stopAtSlideEnd = false;
            // A sample channel is only marked here and released by a later collect. A stream that
            // faded to a stop keeps ended false and so resumes where it stopped.
            if (c.sample != 0) c.ended = true;
        }
        for (int i = 0; i < block; ++i) {
            float* frame = acc + 2 * i;
            for (int side = 0; side < 2; ++side) {
                frame[side] += residual[side];
                residual[side] *= residualDecay;
                // Tiny residuals are set to exactly 0 so the decay finishes.
                if (std::fabs(residual[side]) < 1e-6f) residual[side] = 0;
            }
            // The level moves one step a frame toward ramp or 0; e.g. with ramp 221 and level 110,
            // the frame is scaled by about 0.498.
            outputLevel = running ? std::min(ramp, outputLevel + 1) : std::max(0, outputLevel - 1);
            if (outputLevel < ramp) {
                const float gain = static_cast<float>(outputLevel) / static_cast<float>(ramp);
                frame[0] *= gain;
                frame[1] *= gain;
            }
        }
        // The limiter runs after the ramp and residual, on the final sum.
        limit(acc, block);
        for (int i = 0; i < 2 * block; ++i) {
            const float v = std::clamp(acc[i], -1.0f, 1.0f);
            // The limiter keeps samples under 0.98, e.g. 0.98 * 32767 rounds to 32112; the clamp
            // only bounds what might still pass it.
            out[2 * done + i] = static_cast<int16_t>(std::lround(v * 32767.0f));
        }
        done += block;
    }
}

}  // namespace platform

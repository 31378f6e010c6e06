#include "platform/AudioLibrary.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioMixer.h"
#include "platform/StreamSource.h"
#include "platform/VorbisSource.h"

namespace {

// Our library's version: 2.4.17.0.
constexpr DWORD libraryVersion = 0x02041100;

struct Library {
    std::mutex lock;
    std::unique_ptr<platform::AudioMixer> mixer;
    int device = -2;  // initialised device; -2 none
    SDL_AudioDeviceID sdlDevice = 0;
    bool sdlAudioStarted = false;
    DWORD globalVolumes[3] = {10000, 10000, 10000};
    DWORD initFlags = 0;
    DWORD bufferFrames = 0;
    DWORD devDefault = 0;
    DWORD unicode = 0;
    double cpu = 0;
    // Names handed out by BASS_GetDeviceInfo, kept alive like the library's own strings.
    std::vector<std::string> deviceNames;

    // The streams, decoded ahead of the mixer outside the library's lock: by a thread of their own
    // while a device plays, by audioMixOutput before it mixes. decodeLock is held around the
    // list and around every decoding pass over it; it is never taken under the library's lock.
    std::mutex decodeLock;
    std::vector<platform::StreamSource*> streams;
    std::thread decoder;
    std::atomic<bool> decoding{false};
    std::mutex wakeLock;
    std::condition_variable wake;

    // A program that ends without freeing the library (exit() from a lost display, say) must not
    // leave the device's thread mixing into a mixer that is being destroyed: the device is
    // closed first, which waits for a running callback to return.
    ~Library() {
        if (sdlDevice) SDL_CloseAudioDevice(sdlDevice);
        sdlDevice = 0;
        stopDecoding();
    }

    // A pass over the streams: each decoded ahead by up to 'limit' frames. True when some stream
    // took that many (it may have room for more).
    bool decodePass(size_t limit) {
        std::lock_guard<std::mutex> guard(decodeLock);
        bool more = false;
        for (platform::StreamSource* s : streams) more = s->decodeAhead(limit) == limit || more;
        return more;
    }
    void startDecoding() {
        decoding = true;
        decoder = std::thread([this] {
            while (decoding) {
                // Short passes, so that a stream being made or freed never waits long for the
                // list; a rest when every ring is full, until the mixer takes frames or 10 ms pass.
                if (decodePass(4096)) continue;
                std::unique_lock<std::mutex> rest(wakeLock);
                wake.wait_for(rest, std::chrono::milliseconds(10));
            }
        });
    }
    void stopDecoding() {
        if (!decoder.joinable()) return;
        decoding = false;
        wake.notify_all();
        decoder.join();
    }
    void wakeDecoder() { wake.notify_one(); }
};

Library& library() {
    static Library lib;
    return lib;
}

thread_local int lastError = BASS_OK;

BOOL fail(int code) {
    lastError = code;
    return 0;
}

BOOL succeed() {
    lastError = BASS_OK;
    return 1;
}

BOOL result(int code) { return code == BASS_OK ? succeed() : fail(code); }

// SDL's shutdown when nothing else of SDL is in use: it also lets go of the session bus that SDL
// connects to on initialisation.
void quitSdlWhenUnused() {
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool startSdlAudio(Library& lib) {
    if (lib.sdlAudioStarted) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        quitSdlWhenUnused();
        return false;
    }
    lib.sdlAudioStarted = true;
    return true;
}

// SDL's audio thread: mixes straight into the device buffer and measures its share of time.
void audioCallback(void* user, Uint8* stream, int len) {
    auto* lib = static_cast<Library*>(user);
    auto start = std::chrono::steady_clock::now();
    int frames = len / 4;
    {
        std::lock_guard<std::mutex> guard(lib->lock);
        if (lib->mixer) lib->mixer->mix(reinterpret_cast<int16_t*>(stream), frames);
        else SDL_memset(stream, 0, static_cast<size_t>(len));
        if (lib->mixer && frames > 0) {
            double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            double span = static_cast<double>(frames) / lib->mixer->outputRate();
            lib->cpu = spent / span * 100.0;
        }
    }
    // The rings have room again.
    lib->wakeDecoder();
}

}  // namespace

DWORD BASS_GetVersion() { return libraryVersion; }

BOOL BASS_SetConfig(DWORD option, DWORD value) {
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    switch (option) {
        case BASS_CONFIG_GVOL_SAMPLE:
        case BASS_CONFIG_GVOL_STREAM:
        case BASS_CONFIG_GVOL_MUSIC: {
            if (value > 10000) return fail(BASS_ERROR_ILLPARAM);
            // Kept for a mixer made later as well.
            lib.globalVolumes[option - BASS_CONFIG_GVOL_SAMPLE] = value;
            if (lib.mixer) return result(lib.mixer->setGlobalVolume(option, value));
            return succeed();
        }
        case BASS_CONFIG_DEV_DEFAULT: lib.devDefault = value; return succeed();
        case BASS_CONFIG_UNICODE: lib.unicode = value; return succeed();
    }
    return fail(BASS_ERROR_ILLTYPE);
}

BOOL BASS_GetDeviceInfo(DWORD device, BASS_DEVICEINFO* info) {
    if (!info) return fail(BASS_ERROR_ILLPARAM);
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    if (device == 0) {
        info->name = "No sound";
        info->driver = nullptr;
        info->flags = BASS_DEVICE_ENABLED | (lib.device == 0 ? BASS_DEVICE_INIT : 0);
        return succeed();
    }
    if (!startSdlAudio(lib)) return fail(BASS_ERROR_DEVICE);
    int count = SDL_GetNumAudioDevices(0);
    if (count < 0 || device > static_cast<DWORD>(count)) return fail(BASS_ERROR_DEVICE);
    const char* name = SDL_GetAudioDeviceName(static_cast<int>(device) - 1, 0);
    if (lib.deviceNames.size() < device) lib.deviceNames.resize(device);
    lib.deviceNames[device - 1] = name ? name : "";
    info->name = lib.deviceNames[device - 1].c_str();
    info->driver = SDL_GetCurrentAudioDriver();
    info->flags = BASS_DEVICE_ENABLED | (device == 1 ? BASS_DEVICE_DEFAULT : 0) |
                  (lib.device == static_cast<int>(device) ? BASS_DEVICE_INIT : 0);
    return succeed();
}

namespace {

BOOL initLocked(Library& lib, int device, DWORD freq, DWORD flags) {
    if (lib.mixer) return fail(BASS_ERROR_ALREADY);
    if (device < -1) return fail(BASS_ERROR_DEVICE);
    if (freq == 0 || freq > 384000) return fail(BASS_ERROR_FORMAT);
    if (device != 0) {
        if (!startSdlAudio(lib)) return fail(BASS_ERROR_DRIVER);
        const char* name = nullptr;
        if (device > 0) {
            if (device > SDL_GetNumAudioDevices(0)) return fail(BASS_ERROR_DEVICE);
            name = SDL_GetAudioDeviceName(device - 1, 0);
            if (!name) return fail(BASS_ERROR_DEVICE);
        }
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(freq);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = audioCallback;
        want.userdata = &lib;
        SDL_AudioSpec have{};
        SDL_AudioDeviceID id = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
        if (id == 0) return fail(BASS_ERROR_DRIVER);
        lib.sdlDevice = id;
        lib.bufferFrames = have.samples;
    } else {
        lib.bufferFrames = 0;
    }
    lib.mixer = std::make_unique<platform::AudioMixer>(static_cast<int>(freq));
    lib.device = device;
    lib.initFlags = flags;
    for (DWORD option = BASS_CONFIG_GVOL_SAMPLE; option <= BASS_CONFIG_GVOL_MUSIC; ++option)
        lib.mixer->setGlobalVolume(option, lib.globalVolumes[option - BASS_CONFIG_GVOL_SAMPLE]);
    lib.cpu = 0;
    return succeed();
}

}  // namespace

BOOL BASS_Init(int device, DWORD freq, DWORD flags, void* window, const void* clsid) {
    Library& lib = library();
    SDL_AudioDeviceID id = 0;
    {
        std::lock_guard<std::mutex> guard(lib.lock);
        if (!initLocked(lib, device, freq, flags)) return 0;
        id = lib.sdlDevice;
    }
    // SDL's device lock is held around our callback, which takes the library lock: never touch
    // the device while holding the library lock. The output then always runs; pausing the
    // library makes the mixer write silence.
    if (id) {
        lib.startDecoding();
        SDL_PauseAudioDevice(id, 0);
    }
    return succeed();
}

BOOL BASS_Free() {
    Library& lib = library();
    SDL_AudioDeviceID id = 0;
    {
        std::lock_guard<std::mutex> guard(lib.lock);
        if (!lib.mixer) return fail(BASS_ERROR_INIT);
        id = lib.sdlDevice;
        lib.sdlDevice = 0;
    }
    // Closing waits for the callback, which takes the lock: close outside it.
    if (id) SDL_CloseAudioDevice(id);
    lib.stopDecoding();
    {
        std::lock_guard<std::mutex> guard(lib.decodeLock);
        lib.streams.clear();
    }
    std::lock_guard<std::mutex> guard(lib.lock);
    lib.mixer.reset();
    lib.device = -2;
    if (lib.sdlAudioStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        lib.sdlAudioStarted = false;
        quitSdlWhenUnused();
    }
    return succeed();
}

int BASS_ErrorGetCode() { return lastError; }

BOOL BASS_GetInfo(BASS_INFO* info) {
    if (!info) return fail(BASS_ERROR_ILLPARAM);
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    if (!lib.mixer) return fail(BASS_ERROR_INIT);
    *info = {};
    // A software mixer: any rate, mono or stereo 16-bit sources, nothing in hardware.
    info->flags = DSCAPS_CONTINUOUSRATE | DSCAPS_EMULDRIVER | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO |
                  DSCAPS_SECONDARY16BIT;
    info->minrate = 100;
    info->maxrate = 200000;
    info->eax = 0;
    info->minbuf = lib.bufferFrames * 1000 / static_cast<DWORD>(lib.mixer->outputRate());
    info->latency = info->minbuf;
    info->dsver = 0;
    info->initflags = lib.initFlags;
    info->speakers = 2;
    info->freq = static_cast<DWORD>(lib.mixer->outputRate());
    return succeed();
}

BOOL BASS_Pause() {
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    if (!lib.mixer) return fail(BASS_ERROR_INIT);
    lib.mixer->setRunning(false);
    return succeed();
}

BOOL BASS_Start() {
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    if (!lib.mixer) return fail(BASS_ERROR_INIT);
    lib.mixer->setRunning(true);
    return succeed();
}

BOOL BASS_Stop() {
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    if (!lib.mixer) return fail(BASS_ERROR_INIT);
    lib.mixer->stopAll();
    lib.mixer->setRunning(false);
    return succeed();
}

BOOL BASS_Update(DWORD length) {
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    if (!lib.mixer) return fail(BASS_ERROR_INIT);
    if (!lib.mixer->isRunning()) return fail(BASS_ERROR_NOPLAY);
    return succeed();
}

float BASS_GetCPU() {
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    return static_cast<float>(lib.cpu);
}

HSAMPLE BASS_SampleLoad(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD max, DWORD flags) {
    if (!mem) return fail(BASS_ERROR_NOTAVAIL);  // only memory images are loaded
    if (!file || length == 0) return fail(BASS_ERROR_ILLPARAM);
    {
        Library& lib = library();
        std::lock_guard<std::mutex> guard(lib.lock);
        if (!lib.mixer) return fail(BASS_ERROR_INIT);
    }
    // Decoded outside the lock: the audio thread keeps mixing meanwhile. A sound whose frames
    // memory cannot hold fails like any other that cannot be loaded.
    std::shared_ptr<platform::PcmData> pcm;
    try {
        pcm = std::make_shared<platform::PcmData>();
        if (!platform::VorbisSource::decodeAll(static_cast<const unsigned char*>(file) + offset, length, *pcm))
            return fail(BASS_ERROR_FILEFORM);
    } catch (const std::bad_alloc&) {
        return fail(BASS_ERROR_MEM);
    }
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    if (!lib.mixer) return fail(BASS_ERROR_INIT);
    HSAMPLE handle = 0;
    int code = lib.mixer->addSample(std::move(pcm), max, flags, handle);
    if (code != BASS_OK) return fail(code);
    succeed();
    return handle;
}

namespace {

std::atomic<void (*)()> afterCallHook{nullptr};

// Runs one mixer call under the lock; BASS_ERROR_INIT without a device.
template <class F>
int withMixer(F&& f) {
    Library& lib = library();
    int code = BASS_ERROR_INIT;
    {
        std::lock_guard<std::mutex> guard(lib.lock);
        if (lib.mixer) code = f(*lib.mixer);
    }
    if (auto hook = afterCallHook.load()) hook();
    return code;
}

// The source that a stream plays (none for another handle), looked up under the library's lock;
// the caller holds decodeLock, which is never taken under it.
const platform::AudioSource* sourceOfStream(Library& lib, DWORD handle) {
    std::lock_guard<std::mutex> guard(lib.lock);
    return lib.mixer ? lib.mixer->streamSource(handle) : nullptr;
}

// Runs a mixer call that may move a stream to another place (a seek, a start from the start) so
// that the audio thread never finds it moved without frames. place(source), asked under the
// library's lock, says where the call will take the stream (nothing when it will not move it).
// The stream's first frames there are decoded with decodeLock held (the decoding thread waits)
// but outside the library's lock (the audio thread mixes on meanwhile); then the call runs, and
// the frames are handed over to the stream in the same hold of the library's lock. The decoding
// thread is woken for the rest. Other handles just run the call.
template <class Place, class Call>
int withStreamMoved(DWORD handle, Place&& place, Call&& call) {
    Library& lib = library();
    int code = BASS_ERROR_INIT;
    {
        std::lock_guard<std::mutex> decoders(lib.decodeLock);
        platform::StreamSource* stream = nullptr;
        std::optional<uint64_t> frame;
        {
            std::lock_guard<std::mutex> guard(lib.lock);
            if (lib.mixer) {
                // Only a stream the decoding side has (one being freed is not) is decoded here.
                const platform::AudioSource* source = lib.mixer->streamSource(handle);
                for (platform::StreamSource* s : lib.streams)
                    if (s == source) stream = s;
                if (stream) frame = place(*stream);
            }
        }
        if (frame) stream->prepareSeek(*frame);
        std::lock_guard<std::mutex> guard(lib.lock);
        if (lib.mixer) code = call(*lib.mixer);
        if (frame && code == BASS_OK) stream->takePrepared();
    }
    lib.wakeDecoder();
    if (auto hook = afterCallHook.load()) hook();
    return code;
}

// A stream's source: the bytes in memory, or the stretch of a file read into memory now.
std::unique_ptr<platform::StreamSource> streamSource(BOOL mem, const void* file, QWORD offset, QWORD length, int& error) {
    if (mem) return std::make_unique<platform::StreamSource>(static_cast<const unsigned char*>(file) + offset, static_cast<size_t>(length));
    std::ifstream in(static_cast<const char*>(file), std::ios::binary);
    if (!in) {
        error = BASS_ERROR_FILEOPEN;
        return nullptr;
    }
    // The stretch is found in the file before memory is taken for it.
    in.seekg(0, std::ios::end);
    const std::streamoff fileSize = in.tellg();
    if (fileSize < 0 || offset > static_cast<QWORD>(fileSize) || length > static_cast<QWORD>(fileSize) - offset) {
        error = BASS_ERROR_FILEFORM;  // the stretch runs past the end of the file
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    try {
        bytes.resize(static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
        error = BASS_ERROR_MEM;
        return nullptr;
    }
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length))) {
        error = BASS_ERROR_FILEFORM;
        return nullptr;
    }
    return std::make_unique<platform::StreamSource>(std::move(bytes));
}

}  // namespace

BOOL BASS_SampleFree(HSAMPLE handle) {
    return result(withMixer([&](platform::AudioMixer& m) { return m.freeSample(handle); }));
}

BOOL BASS_SampleGetInfo(HSAMPLE handle, BASS_SAMPLE* info) {
    if (!info) return fail(BASS_ERROR_ILLPARAM);
    return result(withMixer([&](platform::AudioMixer& m) { return m.sampleInfo(handle, *info); }));
}

DWORD BASS_SampleGetChannels(HSAMPLE handle, HCHANNEL* channels) {
    std::vector<HCHANNEL> list;
    if (!result(withMixer([&](platform::AudioMixer& m) { return m.sampleChannels(handle, list); })))
        return static_cast<DWORD>(-1);
    if (channels)
        for (size_t i = 0; i < list.size(); ++i) channels[i] = list[i];
    return static_cast<DWORD>(list.size());
}

HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, BOOL onlyNew) {
    HCHANNEL channel = 0;
    result(withMixer([&](platform::AudioMixer& m) { return m.getChannel(handle, onlyNew != 0, channel); }));
    return channel;
}

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags) {
    if (!file || length == 0) return fail(BASS_ERROR_ILLPARAM);
    // Read and opened outside the lock: the audio thread keeps mixing meanwhile.
    int error = BASS_OK;
    std::unique_ptr<platform::StreamSource> source = streamSource(mem, file, offset, length, error);
    if (!source) return fail(error);
    if (!source->isOpen()) return fail(BASS_ERROR_FILEFORM);
    source->setLooping((flags & BASS_SAMPLE_LOOP) != 0);
    // Its first frames, before the mixer has it: the audio thread never finds it without frames.
    source->decodeAhead(platform::StreamSource::kLeadInFrames);
    Library& lib = library();
    platform::StreamSource* decoded = source.get();
    {
        std::lock_guard<std::mutex> guard(lib.decodeLock);
        lib.streams.push_back(decoded);
    }
    HSTREAM handle = 0;
    if (!result(withMixer([&](platform::AudioMixer& m) { return m.addStream(std::move(source), flags, handle); }))) {
        std::lock_guard<std::mutex> guard(lib.decodeLock);
        std::erase(lib.streams, decoded);
        return 0;
    }
    lib.wakeDecoder();
    return handle;
}

BOOL BASS_StreamFree(HSTREAM handle) {
    Library& lib = library();
    // Out of the decoder's reach first (it may be decoding it now), then freed.
    std::unique_lock<std::mutex> decoders(lib.decodeLock);
    const platform::AudioSource* source = sourceOfStream(lib, handle);
    std::erase_if(lib.streams, [&](platform::StreamSource* s) { return s == source; });
    decoders.unlock();
    return result(withMixer([&](platform::AudioMixer& m) { return m.freeStream(handle); }));
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
    // A stream starts from its start when asked to, or when it ran out.
    const auto place = [&](const platform::StreamSource& s) {
        return restart || s.ended() ? std::optional<uint64_t>(0) : std::nullopt;
    };
    return result(withStreamMoved(handle, place, [&](platform::AudioMixer& m) { return m.play(handle, restart != 0); }));
}

BOOL BASS_ChannelStop(DWORD handle) {
    return result(withMixer([&](platform::AudioMixer& m) { return m.stop(handle); }));
}

DWORD BASS_ChannelIsActive(DWORD handle) {
    DWORD state = BASS_ACTIVE_STOPPED;
    result(withMixer([&](platform::AudioMixer& m) { return m.isActive(handle, state); }));
    return state;
}

BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value) {
    return result(withMixer([&](platform::AudioMixer& m) { return m.setAttribute(handle, attrib, value); }));
}

BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value) {
    if (!value) return fail(BASS_ERROR_ILLPARAM);
    return result(withMixer([&](platform::AudioMixer& m) { return m.getAttribute(handle, attrib, *value); }));
}

BOOL BASS_ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time) {
    return result(withMixer([&](platform::AudioMixer& m) { return m.slideAttribute(handle, attrib, value, time); }));
}

QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode) {
    if (mode != BASS_POS_BYTE) {
        fail(BASS_ERROR_NOTAVAIL);
        return static_cast<QWORD>(-1);
    }
    QWORD bytes = 0;
    if (!result(withMixer([&](platform::AudioMixer& m) { return m.length(handle, bytes); }))) return static_cast<QWORD>(-1);
    return bytes;
}

QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode) {
    if (mode != BASS_POS_BYTE) {
        fail(BASS_ERROR_NOTAVAIL);
        return static_cast<QWORD>(-1);
    }
    QWORD bytes = 0;
    if (!result(withMixer([&](platform::AudioMixer& m) { return m.position(handle, bytes); }))) return static_cast<QWORD>(-1);
    return bytes;
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode) {
    if (mode != BASS_POS_BYTE) return fail(BASS_ERROR_NOTAVAIL);
    const auto place = [&](const platform::StreamSource& s) {
        const uint64_t frame = pos / static_cast<QWORD>(s.channels() * 2);
        return frame <= s.lengthFrames() ? std::optional<uint64_t>(frame) : std::nullopt;
    };
    return result(withStreamMoved(handle, place, [&](platform::AudioMixer& m) { return m.setPosition(handle, pos); }));
}

namespace platform {

bool audioMixOutput(int16_t* out, int frames) {
    Library& lib = library();
    // As a device would: the streams are decoded ahead, then a device's buffer is mixed.
    int done = 0;
    do {
        const int block = std::min(frames - done, 1024);
        while (lib.decodePass(size_t{1} << 20)) {
        }
        std::lock_guard<std::mutex> guard(lib.lock);
        if (!lib.mixer) return false;
        lib.mixer->mix(out + 2 * done, block);
        done += std::max(block, 0);
    } while (done < frames);
    return true;
}

bool audioMixAsTheDevice(int16_t* out, int frames) {
    Library& lib = library();
    {
        std::lock_guard<std::mutex> guard(lib.lock);
        if (!lib.mixer) return false;
    }
    audioCallback(&lib, reinterpret_cast<Uint8*>(out), frames * 4);
    return true;
}

void setAudioCallHook(void (*hook)()) { afterCallHook = hook; }

bool audioOutputRunning() {
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    return lib.mixer && lib.mixer->isRunning();
}

}  // namespace platform

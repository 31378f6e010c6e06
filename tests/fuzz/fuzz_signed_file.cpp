// The signed-file reader and the records behind it. A seal proves nothing against a forger: its
// key comes from the file name and a text inside the program, so anyone can seal any bytes. The
// checks that count are those after the seal: the zlib payload, its size, and the values of the
// ".hst" and ".pro" records as the game loads them.
//
// The records are checked as the screens meet them: every value within what the game itself
// writes, the high-score rows best first, the profiles beyond the players list kept as they were.
//
// The first byte chooses: bits 0-1 what is fed (0 a raw image, 1 a body under a valid seal, 2 the
// ".hst" file, 3 the ".pro" file); for the two user files, bit 2 gives either the rest as a sealed
// body (arbitrary zlib data) or the rest repeated over the whole record, properly packed, so that
// every field of the record takes fuzzed values.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ui/GameConfiguration.h"
#include "ui/ProfileManager.h"
#include "engine/FileManager.h"
#include "engine/MD5Context.h"
#include "engine/Product.h"
#include "engine/SignedDataFile.h"
#include "engine/Utilities.h"

namespace {

std::vector<uint8_t> sealedImage(const uint8_t* body, size_t size, uint32_t key) {
    std::vector<uint8_t> image(SignedDataFile::HEADER_BYTES, 0);
    image.insert(image.end(), body, body + size);
    md5WithKey(image.data() + SignedDataFile::SEAL_OFFSET, key, image.data() + SignedDataFile::HEADER_BYTES,
               static_cast<int>(image.size()) - SignedDataFile::HEADER_BYTES);
    return image;
}

// Writes the user file as the game would find it: either the fuzzed bytes as a sealed body, or
// the fuzzed bytes repeated over a record of 'recordSize' bytes, packed and sealed.
void writeUserFile(const WString& name, bool rawBody, const uint8_t* data, size_t size, size_t recordSize) {
    const WString folder = getUserDataFolder();
    if (rawBody) {
        const uint32_t key = FileManager::hashText(name + getProductVersion());
        const std::vector<uint8_t> image = sealedImage(data, size, key);
        std::ofstream out(wideToUtf8(folder + name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        return;
    }
    std::vector<uint8_t> record(recordSize, 0);
    if (size > 0)
        for (size_t i = 0; i < recordSize; ++i) record[i] = data[i % size];
    SignedDataFile file;
    if (!file.build(record.data(), static_cast<int>(recordSize), FileManager::hashText(name + getProductVersion()))) abort();
    std::ofstream out(wideToUtf8(folder + name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data.data()), static_cast<std::streamsize>(file.data.size()));
}

template <size_t N>
bool terminated(const char (&text)[N]) {
    return std::memchr(text, 0, N) != nullptr;
}

// A name as the name entry makes it: valid UTF-8 of at most sixteen name characters, no blanks at
// the ends.
bool fitName(const char* name) {
    const WString wide = utf8ToWide(name);
    return wideToUtf8(wide) == name && ProfileData::fitName(wide) == wide;
}

void checkSettings() {
    GameConfiguration c;
    bool ok = terminated(c.product) && terminated(c.version) && terminated(c.reservedText) && c.countryCode[2] == 0 &&
              c.detailLevel >= 0 && c.detailLevel <= 1 && c.maxFramesPerSecond >= 25 && c.maxFramesPerSecond <= 125 &&
              c.soundQuality >= 0 && c.soundQuality <= 2 && c.soundVolume >= 0 && c.soundVolume <= 24 && c.musicVolume >= 0 &&
              c.musicVolume <= 24 && c.countryIndex >= 0 && c.countryIndex <= 240;
    for (const float v : c.countryDirection) ok = ok && std::isfinite(v) && std::fabs(v) <= 1.0f;
    for (const uint8_t flag : {c.bFullScreen, c.bAllowLetterbox, c.bBilinearFilter, c.bUseVSync, c.bShowFps, c.bInGameMusic, c.bMuteAudio,
                               c.bAllowCheats, c.bTutorial, c.bColorBlind, c.bSwapMouse, c.bColorizeMouse, c.bOnlineConfigured,
                               c.bPlayerNameRequested})
        ok = ok && flag <= 1;
    for (const auto& pair : c.keyBindings)
        for (const int32_t key : pair) ok = ok && key >= 0 && key <= 455;
    for (int i = 0; i < 10; ++i) {
        const HIGHSCOREENTRY& row = c.highScores[i];
        ok = ok && terminated(row.name) && fitName(row.name) && row.score >= 0 && row.level >= 0 &&
             row.level < HIGHSCORE_LEVEL_COUNT && (i == 0 || c.highScores[i - 1].score >= row.score);
    }
    // What was read is what the game writes: reading it again changes nothing.
    ok = ok && c.replaceUnusableSettings().empty() && !c.bringScoresIntoRange();
    if (!ok) __builtin_trap();
    // The table takes a new score whatever it held.
    c.addHighScore(123456, 3, true, u"fuzz");
}

// The named profiles of the ".pro" as it lies on disk, in slot order; false when it is not read.
bool namedProfilesOnDisk(std::vector<ProfileData>& named) {
    std::vector<uint8_t> record(sizeof(ProfileManager));
    if (!FileManager::loadSignedFile(ProfileManager::getProfilesFolder(), ProfileManager::getProfilesFileName(), getProductVersion(),
                                     record.data(), static_cast<int>(record.size())))
        return false;
    for (int i = 0; i < 10; ++i) {
        ProfileData p;
        std::memcpy(static_cast<void*>(&p), record.data() + 4 + size_t(i) * sizeof(ProfileData), sizeof(p));
        if (p.name[0] != 0) named.push_back(p);
    }
    return true;
}

void checkProfiles() {
    std::vector<ProfileData> onDisk;
    const bool read = namedProfilesOnDisk(onDisk);
    ProfileManager m;
    const int shown = std::min(m.countProfiles(), ProfileManager::SHOWN_PROFILES);
    bool ok = m.currentIndex >= 0 && m.currentIndex < std::max(shown, 1);
    for (int i = 0; i < ProfileManager::SHOWN_PROFILES; ++i) {
        ProfileData& p = m.profiles[i];
        ok = ok && terminated(p.name) && p.bHasSavedGame <= 1 && p.hearts() >= 0 && p.hearts() <= ProfileData::MAX_HEARTS && p.lives() >= 0 &&
             p.lives() <= ProfileData::MAX_LIVES && p.level() >= 0 && p.level() <= ProfileData::LAST_LEVEL &&
             p.highestLevel() >= p.level() && p.highestLevel() <= ProfileData::LAST_LEVEL && p.score() >= 0 &&
             p.reservedCounter() == 0;
        if (p.name[0] != 0) ok = ok && fitName(p.name);
        // What was read is what the game writes: bringing it into range again changes nothing.
        ok = ok && !p.bringIntoRange();
    }
    // The profiles beyond the players list are kept byte for byte.
    if (read)
        for (size_t k = ProfileManager::SHOWN_PROFILES; k < onDisk.size(); ++k)
            ok = ok && std::memcmp(static_cast<const void*>(&m.profiles[k]), static_cast<const void*>(&onDisk[k]), sizeof(ProfileData)) == 0;
    if (!ok) __builtin_trap();
    for (int i = 0; i < 10; ++i) (void)m.getProfileName(i);
    m.addProfile(u"fuzz");
    m.deleteProfile(0);
    if (m.profiles[ProfileManager::SHOWN_PROFILES - 1].bringIntoRange()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The user files go to a folder of this run's own.
    // In memory where there is a tmpfs: the game syncs every file it saves.
    static std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm/vesk-fuzz-signed-XXXXXX" : "/tmp/vesk-fuzz-signed-XXXXXX";
    if (!mkdtemp(folder.data())) abort();
    setenv("VESK_DATA_HOME", folder.c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    switch (mode & 3) {
        case 0:
        case 1: {
            const std::vector<uint8_t> image = (mode & 3) == 1 ? sealedImage(data, size, 1234) : std::vector<uint8_t>(data, data + size);
            SignedDataFile file;
            if (file.unpack(image.data(), static_cast<int>(image.size()), 1234, 1 << 20) && file.size != static_cast<int>(file.data.size()))
                __builtin_trap();
            break;
        }
        case 2:
            writeUserFile(GameConfiguration::getConfigurationFileName(), (mode & 4) != 0, data, size, sizeof(GameConfigurationRecord));
            checkSettings();
            break;
        case 3:
            writeUserFile(ProfileManager::getProfilesFileName(), (mode & 4) != 0, data, size, sizeof(ProfileManager));
            checkProfiles();
            break;
    }
    return 0;
}

// Writes forged but validly sealed player files, as anyone can make them (the seal's key comes from
// the file name and a text inside the program): a ".hst" whose table holds names of 255 letters,
// a score as high as a signed 32-bit count goes, levels no game reaches and rows out of order, and
// whose settings hold values no option screen writes; a ".pro" with ten named profiles (the players
// list holds eight), names of 255 letters, the current one the tenth, and lives, levels and hearts
// no game reaches. They go to the user-data folder (VESK_DATA_HOME, as the game reads them), for a
// run of the game to start with; given a folder, the signed-file fuzz target's seeds of both files
// (the target's mode byte followed by the file's sealed body) are written there too. Run it again
// when the layout of either file changes:
//   VESK_DATA_HOME=... forged_user_files [tests/fuzz/corpus/fuzz_signed_file]

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ui/GameConfiguration.h"
#include "ui/ProfileManager.h"
#include "engine/FileManager.h"
#include "engine/Product.h"
#include "engine/SignedDataFile.h"
#include "engine/Utilities.h"

namespace {

// The fuzz target's modes: a sealed body of the settings file or of the profiles file.
constexpr uint8_t kSettingsBody = 2 | 4;
constexpr uint8_t kProfilesBody = 3 | 4;

bool write(const WString& name, const void* record, int size, const char* seedFolder, uint8_t mode, const char* seedName) {
    if (!FileManager::saveSignedFile(getUserDataFolder(), name, getProductVersion(), record, size)) {
        std::fprintf(stderr, "could not write %s\n", wideToUtf8(name).c_str());
        return false;
    }
    std::printf("%s\n", wideToUtf8(getUserDataFolder() + name).c_str());
    if (!seedFolder) return true;
    std::ifstream in(wideToUtf8(getUserDataFolder() + name), std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (image.size() <= size_t(SignedDataFile::HEADER_BYTES)) return false;
    const std::string path = std::string(seedFolder) + "/" + seedName;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.put(char(mode));
    out.write(image.data() + SignedDataFile::HEADER_BYTES, std::streamsize(image.size() - size_t(SignedDataFile::HEADER_BYTES)));
    std::printf("%s\n", path.c_str());
    return bool(out);
}

GameConfigurationRecord forgedSettings() {
    GameConfigurationRecord r = GameConfiguration();
    const int scores[10] = {5000, 2147483647, 120000, -50, 999999, 64000, 1234567, 0, 88888, 300};
    for (int i = 0; i < 10; ++i) {
        HIGHSCOREENTRY& row = r.highScores[i];
        std::memset(&row, 0, sizeof(row));
        std::memset(row.name, i % 2 ? 'W' : 'M', 255);
        if (i == 3) std::memcpy(row.name, "\x01\x1b[2J", 5);
        row.level = i == 4 ? 100000 : (i == 5 ? -7 : 80 + i);
        row.score = scores[i];
        row.time = 1700000000 + i;
        GameConfiguration::computeSeal(row, row.seal);
    }
    r.soundVolume = 90;
    r.maxFramesPerSecond = 0;
    r.bMuteAudio = 200;
    r.keyBindings[4][0] = 100000;
    r.countryDirection[1] = 1e30f;
    return r;
}

std::vector<uint8_t> forgedProfiles() {
    std::vector<uint8_t> record(sizeof(ProfileManager), 0);
    const int32_t current = 9;
    std::memcpy(record.data(), &current, 4);
    for (int i = 0; i < 10; ++i) {
        ProfileData p;
        std::memset(p.name, 'W', 255);
        p.name[0] = char('A' + i);
        p.lives() = INT32_MAX;
        p.hearts() = 1000;
        p.level() = 5000 + i;
        p.score() = 123456789;
        std::memcpy(record.data() + 4 + size_t(i) * sizeof(ProfileData), &p, sizeof(p));
    }
    return record;
}

}  // namespace

int main(int argc, char** argv) {
    const char* seeds = argc > 1 ? argv[1] : nullptr;
    const GameConfigurationRecord settings = forgedSettings();
    const std::vector<uint8_t> profiles = forgedProfiles();
    const bool ok = write(GameConfiguration::getConfigurationFileName(), &settings, int(sizeof(settings)), seeds, kSettingsBody,
                          "hst-forged.bin") &&
                    write(ProfileManager::getProfilesFileName(), profiles.data(), int(profiles.size()), seeds, kProfilesBody,
                          "pro-forged.bin");
    return ok ? 0 : 1;
}

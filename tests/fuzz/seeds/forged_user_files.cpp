// Writes forged but validly sealed player files, as anyone can make them (the seal's key comes from
// the file name and a text inside the program): a ".hst" whose table holds names of 255 letters,
// a score as high as a signed 32-bit count goes, levels no game reaches and rows out of order, and
// whose settings hold values no option screen writes; a ".pro" with ten named profiles (the players
// list holds eight), names of 255 letters, the current one the tenth, and lives, levels and hearts
// no game reaches. They go only to folders named on the command line: the player files to a user
// folder (for a run of the game to start with), the signed-file fuzz target's seeds of both files
// (the target's mode byte followed by the file's sealed body) to a seed folder. A file already in
// a file's place is kept aside first, as the game keeps a refused file (".bad" added, or ".bad.1"
// up to ".bad.9" beside earlier copies, none ever replaced), unless it already holds the same
// bytes. Run it again when the layout of either file changes:
//   forged_user_files --seeds tests/fuzz/corpus/fuzz_signed_file
//   forged_user_files --user-folder "$VESK_DATA_HOME/Morvane studios/VeskDiruzuri/1.47"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ui/GameConfiguration.h"
#include "ui/ProfileManager.h"
#include "engine/FileManager.h"
#include "engine/Product.h"
#include "engine/SignedDataFile.h"
#include "engine/Utilities.h"
#include "platform/FileSystem.h"

namespace {

// The fuzz target's modes: a sealed body of the settings file or of the profiles file.
constexpr uint8_t kSettingsBody = 2 | 4;
constexpr uint8_t kProfilesBody = 3 | 4;

constexpr const char* kUsage =
    "Usage: forged_user_files [--user-folder FOLDER] [--seeds FOLDER]\n"
    "Writes forged but validly sealed player files and the signed-file fuzz target's seeds of them.\n"
    "  --user-folder FOLDER  writes the forged high scores and settings and the forged profiles\n"
    "                        (VeskDiruzuri.hst, VeskDiruzuri.pro) into FOLDER, a user folder such as\n"
    "                        \"$VESK_DATA_HOME/Morvane studios/VeskDiruzuri/1.47\"\n"
    "  --seeds FOLDER        writes the seeds hst-forged.bin and pro-forged.bin into FOLDER, such as\n"
    "                        tests/fuzz/corpus/fuzz_signed_file\n"
    "  --help                shows this and writes nothing\n"
    "At least one folder is needed, and each must exist; nothing is written anywhere else. A file\n"
    "already in the place of one written is kept aside first, with \".bad\" added (\".bad.1\" up to\n"
    "\".bad.9\" beside earlier copies, none of which is replaced), unless it holds the same bytes.\n";

// The game's default settings. A GameConfiguration takes them as it is made, and then reads the
// high-score file of the user folder that the environment names (it may create that folder, or
// rename a damaged file there aside): it is made while the environment names an empty temporary
// folder instead, removed afterwards. False when no such folder can be made.
bool defaultSettings(GameConfigurationRecord& settings) {
    const char* temp = std::getenv("TMPDIR");
    std::string folder = std::string(temp && *temp ? temp : "/tmp") + "/forged_user_files.XXXXXX";
    if (!mkdtemp(folder.data())) return false;
    setenv("VESK_DATA_HOME", folder.c_str(), 1);
    settings = GameConfiguration();
    unsetenv("VESK_DATA_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return true;
}

// The defaults with forged high scores and settings; the installation's number is fixed, so that
// every run writes the same bytes.
GameConfigurationRecord forgedSettings(GameConfigurationRecord r) {
    r.installationId = 0x5eed0001;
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

// A file to write: its place and its bytes.
using Output = std::pair<std::string, std::vector<uint8_t>>;

// The sealed image of a player file, as the game saves it.
std::vector<uint8_t> sealed(const WString& name, const void* record, int size) {
    SignedDataFile file;
    if (!file.build(record, size, FileManager::hashText(name + getProductVersion()))) return {};
    return file.data;
}

// The seed of a sealed image: the fuzz target's mode byte followed by the sealed body.
std::vector<uint8_t> seedOf(const std::vector<uint8_t>& image, uint8_t mode) {
    std::vector<uint8_t> seed(1 + image.size() - SignedDataFile::HEADER_BYTES, mode);
    std::copy(image.begin() + SignedDataFile::HEADER_BYTES, image.end(), seed.begin() + 1);
    return seed;
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Writes one file; what is already in its place is kept aside first unless it holds the same
// bytes. Says on standard output what was done and on standard error why not.
bool put(const Output& output) {
    const auto& [path, bytes] = output;
    struct stat there{};
    if (lstat(path.c_str(), &there) == 0) {
        std::string old, reason;
        if (S_ISREG(there.st_mode) && platform::readRegularFile(path, old, reason) == platform::ReadOutcome::OK &&
            old.size() == bytes.size() && std::memcmp(old.data(), bytes.data(), old.size()) == 0) {
            std::printf("unchanged %s\n", path.c_str());
            return true;
        }
        bool taken = false, keptAside = false;
        std::string aside;
        for (int copy = 0; copy < FileManager::MAX_SET_ASIDE_COPIES && !keptAside; ++copy) {
            aside = path + ".bad" + (copy > 0 ? "." + std::to_string(copy) : "");
            taken = false;
            keptAside = platform::renameFileWithoutReplacing(path, aside, taken, reason);
            if (!keptAside && !taken) break;
        }
        if (!keptAside) {
            if (taken)
                std::fprintf(stderr, "forged_user_files: not written: '%s' is there and '%s.bad' to '%s' are all taken\n",
                             path.c_str(), path.c_str(), aside.c_str());
            else
                std::fprintf(stderr, "forged_user_files: not written: '%s' could not be kept aside as '%s' (%s)\n",
                             path.c_str(), aside.c_str(), reason.c_str());
            return false;
        }
        std::printf("kept %s as %s\n", path.c_str(), aside.c_str());
    } else if (errno != ENOENT) {
        std::fprintf(stderr, "forged_user_files: not written: '%s' cannot be looked at (%s)\n", path.c_str(), std::strerror(errno));
        return false;
    }
    std::string reason;
    if (!platform::replaceFile(path, bytes.data(), bytes.size(), reason)) {
        std::fprintf(stderr, "forged_user_files: not written: %s\n", reason.c_str());
        return false;
    }
    std::printf("wrote %s\n", path.c_str());
    return true;
}

int usageError(const char* problem) {
    std::fprintf(stderr, "forged_user_files: %s\n%s", problem, kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string userFolder, seedFolder;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::string* folder = argument == "--user-folder" ? &userFolder : argument == "--seeds" ? &seedFolder : nullptr;
        if (!folder) return usageError(("unknown argument '" + argument + "'").c_str());
        if (i + 1 >= argc || argv[i + 1][0] == '\0') return usageError((argument + " needs a folder").c_str());
        if (!folder->empty()) return usageError((argument + " is given twice").c_str());
        *folder = argv[++i];
    }
    if (userFolder.empty() && seedFolder.empty()) return usageError("no folder to write into");
    for (const std::string* folder : {&userFolder, &seedFolder}) {
        struct stat there{};
        if (!folder->empty() && (stat(folder->c_str(), &there) != 0 || !S_ISDIR(there.st_mode))) {
            std::fprintf(stderr, "forged_user_files: nothing written: '%s' is not a folder\n", folder->c_str());
            return 1;
        }
    }

    GameConfigurationRecord defaults;
    if (!defaultSettings(defaults)) {
        std::fprintf(stderr, "forged_user_files: nothing written: no temporary folder could be made (%s)\n", std::strerror(errno));
        return 1;
    }
    const GameConfigurationRecord settings = forgedSettings(defaults);
    const std::vector<uint8_t> profiles = forgedProfiles();
    const WString settingsName = GameConfiguration::getConfigurationFileName();
    const WString profilesName = ProfileManager::getProfilesFileName();
    const std::vector<uint8_t> settingsImage = sealed(settingsName, &settings, int(sizeof(settings)));
    const std::vector<uint8_t> profilesImage = sealed(profilesName, profiles.data(), int(profiles.size()));
    if (settingsImage.empty() || profilesImage.empty()) {
        std::fprintf(stderr, "forged_user_files: nothing written: the files could not be sealed\n");
        return 1;
    }
    std::vector<Output> outputs;
    if (!userFolder.empty()) {
        outputs.push_back({inFolder(userFolder, wideToUtf8(settingsName)), settingsImage});
        outputs.push_back({inFolder(userFolder, wideToUtf8(profilesName)), profilesImage});
    }
    if (!seedFolder.empty()) {
        outputs.push_back({inFolder(seedFolder, "hst-forged.bin"), seedOf(settingsImage, kSettingsBody)});
        outputs.push_back({inFolder(seedFolder, "pro-forged.bin"), seedOf(profilesImage, kProfilesBody)});
    }
    for (const Output& output : outputs)
        if (!put(output)) return 1;
    return 0;
}

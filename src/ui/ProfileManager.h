#pragma once
// The ten player profiles and the current one, stored as the ".pro" file.

#include <cstdint>

#include "ui/ProfileData.h"

#pragma pack(push, 1)
class ProfileManager {
public:
    // The players list holds eight profiles, and no more are made there.
    static constexpr int SHOWN_PROFILES = 8;

    // Empty, then the ".pro" file when there is a valid one. Destroying it saves nothing: its
    // owner, the application object, saves it when the program ends.
    ProfileManager();
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    // Reads ".pro"; a damaged or foreign file is renamed aside with ".bad" and the empty record stays;
    // a file that exists but cannot be read is left alone and not overwritten in this run. Named
    // profiles are packed at the front; the first SHOWN_PROFILES are brought within what the game
    // writes and one of them (or the unnamed first slot) is current; any after them are kept
    // byte for byte.
    void load();
    // Writes ".pro"; false (reported with the reason, the old file intact) when it cannot.
    bool save();
    // The first free slot gets a fresh profile with the name and becomes current; nothing when full.
    void addProfile(WStringView name);
    // Later slots move down; the freed last slot is cleared. When the deleted profile was current
    // and no named one followed it, the first becomes current. No change of profile is announced.
    // A profile that moves into the players list is brought within range like those read from the
    // file.
    void deleteProfile(int index);
    int countProfiles() const;
    WString getProfileName(int index) const;
    void onCurrentProfileChanged();
    ProfileData& current() { return profiles[currentIndex]; }

    static WString getProfilesFileName();
    static WString getProfilesFolder();
    static WString getProfilesPath();
    static bool profilesFileExists();

    int32_t currentIndex = 0;
    ProfileData profiles[10];
};
#pragma pack(pop)

static_assert(sizeof(ProfileManager) == 18484);

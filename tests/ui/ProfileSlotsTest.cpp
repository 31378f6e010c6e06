// The ten slots of ".pro" as a file written by hand, damaged or forged may hold them: loading packs
// the named profiles in order (the current index following its profile), brings those that the
// players list shows within what the game writes and keeps those beyond the list as they are; and
// the slots as a deletion leaves them.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ui/ProfileManager.h"
#include "engine/FileManager.h"
#include "engine/Product.h"
#include "engine/Utilities.h"
#include "support/TestFolder.h"
#include "FreshUserFiles.h"

class ProfileSlotsTest : public FreshUserFiles {};

namespace {

// Writes a signed ".pro" with the given names per slot ("" = free) and current index.
void writeProfiles(const std::vector<const char16_t*>& names, int current) {
    std::vector<uint8_t> record(sizeof(ProfileManager));
    {
        ProfileManager m;
        for (size_t i = 0; i < 10; ++i) {
            m.profiles[i] = ProfileData();
            m.profiles[i].id = 0x1000u + uint32_t(i);
            m.profiles[i].score() = int(i) * 100;
            if (i < names.size()) setFixedText256(m.profiles[i].name, names[i]);
        }
        m.currentIndex = current;
        std::memcpy(record.data(), &m, record.size());
    }
    FileManager::saveSignedFile(ProfileManager::getProfilesFolder(), ProfileManager::getProfilesFileName(),
                                getProductVersion(), record.data(), static_cast<int>(record.size()));
}

}  // namespace

TEST_F(ProfileSlotsTest, LoadPacksNamedProfilesAndTheCurrentIndexFollows) {
    struct Case {
        std::vector<const char16_t*> names;
        int current;
        std::vector<const char16_t*> packed;
        std::vector<uint32_t> ids;
        int packedCurrent;
    };
    const Case cases[] = {
        // The current profile moves with its slot.
        {{u"Ann", u"", u"Bo", u"", u"", u"Cy"}, 5, {u"Ann", u"Bo", u"Cy"}, {0x1000, 0x1002, 0x1005}, 2},
        {{u"", u"", u"", u"Di"}, 3, {u"Di"}, {0x1003}, 0},
        {{u"Ann", u"", u"Bo"}, 0, {u"Ann", u"Bo"}, {0x1000, 0x1002}, 0},
        // A free current slot among the profiles gives way to the first profile.
        {{u"Ann", u"", u"Bo"}, 1, {u"Ann", u"Bo"}, {0x1000, 0x1002}, 0},
        // Already packed: nothing moves.
        {{u"Ann", u"Bo", u"Cy"}, 1, {u"Ann", u"Bo", u"Cy"}, {0x1000, 0x1001, 0x1002}, 1},
    };
    for (const Case& c : cases) {
        writeProfiles(c.names, c.current);
        ProfileManager m;
        ASSERT_EQ(m.countProfiles(), int(c.packed.size()));
        for (size_t i = 0; i < c.packed.size(); ++i) {
            EXPECT_EQ(m.getProfileName(int(i)), c.packed[i]) << i;
            EXPECT_EQ(m.profiles[i].id, c.ids[i]) << i;
            EXPECT_EQ(m.profiles[i].score(), int(c.ids[i] - 0x1000) * 100) << i;
        }
        EXPECT_EQ(m.currentIndex, c.packedCurrent);
        // The slots after the profiles are free and hold no copies.
        for (size_t i = c.packed.size(); i < 10; ++i) EXPECT_EQ(m.profiles[i].name[0], 0) << i;
        if (c.packed.size() < c.names.size() && c.names.size() > 1) {
            const uint8_t* last = reinterpret_cast<const uint8_t*>(&m.profiles[9]);
            for (size_t k = 0; k < sizeof(ProfileData); ++k) ASSERT_EQ(last[k], 0);
        }
    }
}

// Deleting the current profile moves the later ones down and leaves the index where it was, so its
// successor becomes current, or the first profile when none followed. It is no change of profile
// in the manager's sense: nothing is announced, and the successor is taken as it is (a name that
// only an announced change cuts to sixteen characters keeps its length).
TEST_F(ProfileSlotsTest, DeletingTheCurrentProfileMakesTheNextCurrentWithoutAnnouncingIt) {
    ProfileManager m;
    m.addProfile(u"Ann");
    m.addProfile(u"Bo");
    m.addProfile(u"Cy");
    setFixedText256(m.profiles[2].name, u"ABCDEFGHIJKLMNOPQRS");
    m.currentIndex = 1;
    m.deleteProfile(1);
    EXPECT_EQ(m.currentIndex, 1);
    EXPECT_EQ(m.getProfileName(1), u"ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(m.countProfiles(), 2);
    // The last named one: the first becomes current.
    m.deleteProfile(1);
    EXPECT_EQ(m.currentIndex, 0);
    EXPECT_EQ(m.getProfileName(0), u"Ann");
}

namespace {

// A profile as a forger may write it: a name of the bytes given (any length) and counters of any value.
ProfileData forgedProfile(const std::string& nameBytes, uint32_t id) {
    ProfileData p;
    std::memset(p.name, 0, sizeof(p.name));
    std::memcpy(p.name, nameBytes.data(), std::min(nameBytes.size(), sizeof(p.name)));
    p.id = id;
    return p;
}

void writeRecord(const std::vector<ProfileData>& slots, int current) {
    std::vector<uint8_t> record(sizeof(ProfileManager), 0);
    std::memcpy(record.data(), &current, 4);
    for (size_t i = 0; i < slots.size(); ++i) std::memcpy(record.data() + 4 + i * sizeof(ProfileData), &slots[i], sizeof(ProfileData));
    FileManager::saveSignedFile(ProfileManager::getProfilesFolder(), ProfileManager::getProfilesFileName(), getProductVersion(),
                                record.data(), static_cast<int>(record.size()));
}

}  // namespace

// Each value of a listed profile that the game itself never writes is brought within range as the
// file is read: names as the name entry makes them (a name with nothing readable left shows as
// "..."), the level within the game, the highest level not below it, lives at most 99 (the head-up
// display shows two digits, and one more life would overflow a 32-bit count), the counters within
// their ranges.
TEST_F(ProfileSlotsTest, ForgedProfilesAreBroughtWithinWhatTheGameWrites) {
    struct Case {
        const char* what;
        std::string name;
        std::function<void(ProfileData&)> forge;
        std::function<bool(ProfileData&)> read;
        const char16_t* readName;
    };
    auto counters = [](int level, int highest, int score, int lives, int hearts) {
        return [=](ProfileData& p) {
            return p.level() == level && p.highestLevel() == highest && p.score() == score && p.lives() == lives && p.hearts() == hearts;
        };
    };
    auto none = [](ProfileData&) {};
    const Case cases[] = {
        {"a name of 255 bytes", std::string(255, 'W'), none, counters(0, 0, 0, 3, 0), u"WWWWWWWWWWWWWWWW"},
        {"a name without its terminator", std::string(256, 'x'), none, counters(0, 0, 0, 3, 0), u"xxxxxxxxxxxxxxxx"},
        {"control characters", "\x01" "Ann\x03\n", none, counters(0, 0, 0, 3, 0), u"Ann"},
        {"only blanks", "   ", none, counters(0, 0, 0, 3, 0), u"..."},
        {"only control characters", "\x01\x02", none, counters(0, 0, 0, 3, 0), u"..."},
        {"lives past a signed 32-bit count's end", "Lia", [](ProfileData& p) { p.lives() = INT32_MAX; }, counters(0, 0, 0, 99, 0), u"Lia"},
        {"a hundred lives", "Hun", [](ProfileData& p) { p.lives() = 100; }, counters(0, 0, 0, 99, 0), u"Hun"},
        {"negative lives", "Neg", [](ProfileData& p) { p.lives() = -3; }, counters(0, 0, 0, 0, 0), u"Neg"},
        {"a level beyond the game", "Lev",
         [](ProfileData& p) {
             p.level() = 1000;
             p.highestLevel() = 5;
         },
         counters(82, 82, 0, 3, 0), u"Lev"},
        {"a highest level below the level", "Hi",
         [](ProfileData& p) {
             p.level() = 20;
             p.highestLevel() = 3;
         },
         counters(20, 20, 0, 3, 0), u"Hi"},
        {"negative score and hearts", "Sc",
         [](ProfileData& p) {
             p.score() = -7;
             p.hearts() = -1;
         },
         counters(0, 0, 0, 3, 0), u"Sc"},
        {"too many hearts", "He", [](ProfileData& p) { p.hearts() = 100; }, counters(0, 0, 0, 3, 99), u"He"},
        {"the reserved counter and the saved-game flag", "Res",
         [](ProfileData& p) {
             p.reservedCounter() = 5;
             p.bHasSavedGame = 9;
         },
         [](ProfileData& p) { return p.reservedCounter() == 0 && p.bHasSavedGame == 1; }, u"Res"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileData forged = forgedProfile(c.name, 0xabc);
        c.forge(forged);
        writeRecord({forgedProfile("Ann", 1), forged}, 1);
        ProfileManager m;
        ASSERT_EQ(m.countProfiles(), 2);
        EXPECT_EQ(m.currentIndex, 1);
        EXPECT_EQ(m.getProfileName(1), c.readName);
        EXPECT_EQ(std::strlen(m.profiles[1].name), wideToUtf8(c.readName).size());
        EXPECT_EQ(m.profiles[1].id, 0xabcu);
        EXPECT_TRUE(c.read(m.profiles[1]));
        EXPECT_EQ(m.getProfileName(0), u"Ann");
    }
}

// A file with more profiles than the players list holds (ten named ones, the current one among the
// last two): the eight listed ones are read as any, one of them is current, and those after them
// are carried into the next save byte for byte. Deleting a listed profile brings the ninth into the
// list, in range from then on.
TEST_F(ProfileSlotsTest, ProfilesBeyondTheListStayInTheFileUntouched) {
    std::vector<ProfileData> slots;
    for (int i = 0; i < 10; ++i) {
        ProfileData p = forgedProfile(i < 8 ? "P" + std::to_string(i) : std::string(255, char('A' + i)), 0x100u + uint32_t(i));
        p.lives() = i < 8 ? 3 : INT32_MAX;
        p.level() = i < 8 ? i : 5000;
        slots.push_back(p);
    }
    writeRecord(slots, 9);
    ProfileManager m;
    EXPECT_EQ(m.countProfiles(), 10);
    EXPECT_EQ(m.currentIndex, 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m.getProfileName(i), format(u"P%d", i)) << i;
    ASSERT_TRUE(m.save());
    std::vector<uint8_t> stored(sizeof(ProfileManager));
    ASSERT_TRUE(FileManager::loadSignedFile(ProfileManager::getProfilesFolder(), ProfileManager::getProfilesFileName(), getProductVersion(),
                                            stored.data(), static_cast<int>(stored.size())));
    for (int i = 8; i < 10; ++i)
        EXPECT_EQ(std::memcmp(stored.data() + 4 + size_t(i) * sizeof(ProfileData), &slots[size_t(i)], sizeof(ProfileData)), 0) << i;

    m.deleteProfile(3);
    EXPECT_EQ(m.countProfiles(), 9);
    EXPECT_EQ(m.getProfileName(7), u"IIIIIIIIIIIIIIII");
    EXPECT_EQ(m.profiles[7].id, 0x108u);
    EXPECT_EQ(m.profiles[7].lives(), 99);
    EXPECT_EQ(m.profiles[7].level(), 82);
    EXPECT_EQ(std::memcmp(&m.profiles[8], &slots[9], sizeof(ProfileData)), 0);
}

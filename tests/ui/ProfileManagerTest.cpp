// The player profiles: counters, the ten slots, the current profile and the ".pro" file.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "ui/ProfileManager.h"
#include "engine/FileManager.h"
#include "engine/Product.h"
#include "engine/Utilities.h"
#include "support/TestFolder.h"
#include "FreshUserFiles.h"

class ProfileManagerTest : public FreshUserFiles {};

namespace {
// Gives the profiles path in UTF-8 form, for std::remove and for the helpers that read and write
// bytes.
std::string proPath() { return wideToUtf8(ProfileManager::getProfilesPath()); }
}  // namespace

TEST(ProfileData, CountersSitAtTheLastFourBytesOfTheirSlots) {
    ProfileData p;
    p.level() = 11;
    p.highestLevel() = 22;
    p.score() = 33;
    p.lives() = 44;
    p.hearts() = 55;
    const auto* b = reinterpret_cast<const uint8_t*>(&p);
    const int32_t expected[5] = {11, 22, 33, 44, 55};
    for (int slot = 0; slot < 5; ++slot) {
        int32_t v;
        // Slot k starts at 260 + 264k and its counter sits at offset 260 within it, so the score
        // in slot 2 is read at 260 + 528 + 260 = 1048.
        std::memcpy(&v, b + 260 + 264 * slot + 260, 4);
        EXPECT_EQ(v, expected[slot]) << slot;
        for (int k = 0; k < 260; ++k) ASSERT_EQ(b[260 + 264 * slot + k], 0) << "filler is zero";
    }
    p.bHasSavedGame = 1;
    // The flag follows the five slots, at 260 + 5 × 264 = 1844.
    EXPECT_EQ(b[1844], 1);
    EXPECT_EQ(sizeof(ProfileManager), 18484u);
    // The manager's record is its 4-byte current index followed by the profiles, 18484 bytes in
    // all, and the tests below copy exactly these bytes into the signed file, so this layout is
    // the file's layout.
    EXPECT_EQ(offsetof(ProfileManager, profiles), 4u);
}

TEST(ProfileData, ResetGameKeepsTheBestLevelAndResetClearsIt) {
    ProfileData p;
    // A fresh profile starts with 3 lives.
    EXPECT_EQ(p.lives(), 3);
    p.advanceLevel();
    p.advanceLevel();
    EXPECT_EQ(p.highestLevel(), 2);
    p.resetGame();
    EXPECT_EQ(p.level(), 0);
    EXPECT_EQ(p.highestLevel(), 2);
    p.advanceLevel();
    // After resetGame the level is 0, and one advance gives 1, which is below the kept best of 2.
    EXPECT_EQ(p.highestLevel(), 2) << "raised only when the level passes it";
    const uint32_t oldId = p.id;
    p.reset();
    EXPECT_EQ(p.highestLevel(), 0);
    // reset also draws a new id, so the saved-game path, which is built from the id, changes as
    // well.
    EXPECT_NE(p.id, oldId);
}

TEST(ProfileData, ScoreNeverGoesBelowZeroAndTheHundredthHeartGivesALife) {
    ProfileData p;
    p.addScore(500);
    p.addScore(-800);
    // The sum 500 − 800 stops at 0 rather than going to −300.
    EXPECT_EQ(p.score(), 0);
    // addHeart returns the number of hearts still needed, which is 100 − i after the i-th heart,
    // and the hundredth heart returns 0, adds a life and empties the hearts.
    for (int i = 1; i < 100; ++i) ASSERT_EQ(p.addHeart(), 100 - i);
    EXPECT_EQ(p.addHeart(), 0);
    EXPECT_EQ(p.lives(), 4);
    EXPECT_EQ(p.hearts(), 0);
}

// A life won beyond what the head-up display has room for is not counted, so a count at its
// greatest never overflows; the hearts start again all the same.
TEST(ProfileData, NoLifeIsCountedBeyondNinetyNine) {
    ProfileData p;
    p.lives() = 98;
    for (int i = 0; i < 99; ++i) p.addHeart();
    EXPECT_EQ(p.addHeart(), 0);
    // Starting from 98 lives, a completed hundred hearts reaches the cap of 99, and a second
    // hundred leaves the count at 99.
    EXPECT_EQ(p.lives(), 99);
    for (int i = 0; i < 99; ++i) p.addHeart();
    EXPECT_EQ(p.addHeart(), 0);
    EXPECT_EQ(p.lives(), 99);
    EXPECT_EQ(p.hearts(), 0);
}

TEST(ProfileData, SavedGamePathCarriesTheIdInHex) {
    ProfileData a, b;
    EXPECT_NE(a.id, b.id);
    a.id = 0x00ab12cd;
    // The id is appended after a dot as eight lowercase hex digits with leading zeros.
    EXPECT_EQ(a.getSavedGamePath(), ProfileManager::getProfilesPath() + u".00ab12cd");
}

TEST_F(ProfileManagerTest, AddDeleteAndTheCurrentProfile) {
    ProfileManager m;
    EXPECT_EQ(m.countProfiles(), 0);
    m.addProfile(u"Ann");
    m.addProfile(u"Bo");
    m.addProfile(u"Cy");
    // Each added profile becomes current, so the third one leaves the index at 2.
    EXPECT_EQ(m.currentIndex, 2);
    EXPECT_EQ(m.countProfiles(), 3);
    EXPECT_NE(m.profiles[0].id, m.profiles[1].id);

    // Deleting the current profile when a later one exists makes that one current.
    m.currentIndex = 1;
    m.deleteProfile(1);
    EXPECT_EQ(m.currentIndex, 1);
    EXPECT_EQ(m.getProfileName(1), u"Cy");
    // The freed last slot is empty, not a second copy of the profile before it.
    EXPECT_EQ(m.countProfiles(), 2);
    const ProfileData* last = &m.profiles[9];
    // Every byte of the freed tenth slot is zero.
    for (size_t i = 0; i < sizeof(ProfileData); ++i) ASSERT_EQ(reinterpret_cast<const uint8_t*>(last)[i], 0);

    // Deleting the current profile when it is the last one in use makes slot 0 current.
    m.deleteProfile(1);
    EXPECT_EQ(m.currentIndex, 0);
    // Deleting another profile leaves the index alone.
    m.addProfile(u"Di");
    m.deleteProfile(0);
    EXPECT_EQ(m.currentIndex, 1);
}

TEST_F(ProfileManagerTest, FullManagerTakesNoMore) {
    ProfileManager m;
    for (int i = 0; i < 10; ++i) m.addProfile(format(u"P%d", i));
    // An eleventh add is ignored, and the current index stays on the tenth profile.
    m.addProfile(u"Extra");
    EXPECT_EQ(m.countProfiles(), 10);
    EXPECT_EQ(m.getProfileName(9), u"P9");
    EXPECT_EQ(m.currentIndex, 9);
    // A deletion in a full manager frees the last slot.
    m.deleteProfile(0);
    EXPECT_EQ(m.countProfiles(), 9);
    // A free slot reads back as an empty name.
    EXPECT_EQ(m.getProfileName(9), u"");
}

TEST_F(ProfileManagerTest, CurrentNameIsCutToSixteenCharacters) {
    ProfileManager m;
    m.addProfile(u"ABCDEFGHIJKLMNOPQRST");
    // The 20-character name keeps only its first 16 characters once it becomes current.
    EXPECT_EQ(m.getProfileName(0), u"ABCDEFGHIJKLMNOP");
}

TEST_F(ProfileManagerTest, SavedAndReadBackUnchanged) {
    std::string before;
    {
        ProfileManager m;
        m.addProfile(u"Ann");
        m.addProfile(u"Bj\u00f6rn");
        m.current().score() = 4321;
        m.current().bHasSavedGame = 1;
        // The save happens inside the block, and the manager made after it reads the file in its
        // constructor, with the non-ASCII name surviving the round trip.
        EXPECT_TRUE(m.save());
    }
    EXPECT_TRUE(ProfileManager::profilesFileExists());
    ProfileManager again;
    EXPECT_EQ(again.currentIndex, 1);
    EXPECT_EQ(again.getProfileName(1), u"Bj\u00f6rn");
    EXPECT_EQ(again.current().score(), 4321);
    EXPECT_EQ(again.current().bHasSavedGame, 1);
}

TEST_F(ProfileManagerTest, DamagedFileIsKeptAsideAndTheManagerStartsEmpty) {
    // Any .bad file left by an earlier run is removed so that the comparison sees only this run's
    // copy.
    std::remove((proPath() + ".bad").c_str());
    {
        ProfileManager m;
        m.addProfile(u"Ann");
        m.save();
    }
    std::string b = readFileBytes(proPath());
    // Flipping a single bit in the middle of the file is enough to make the signed load fail.
    b[b.size() / 2] ^= 0x10;
    writeFileBytes(proPath(), b);
    ProfileManager m;
    EXPECT_EQ(m.countProfiles(), 0);
    // The rejected bytes are kept unchanged beside the file under the .bad name.
    EXPECT_EQ(readFileBytes(proPath() + ".bad"), b);
}

TEST_F(ProfileManagerTest, OutOfRangeValuesFromTheFileAreClamped) {
    std::vector<uint8_t> record(sizeof(ProfileManager));
    {
        ProfileManager m;
        m.addProfile(u"Ann");
        m.current().hearts() = 500;
        m.current().lives() = -3;
        m.currentIndex = 77;
        // Copying the manager's raw bytes gives a record that holds the out-of-range values in
        // place.
        std::memcpy(record.data(), &m, record.size());
        m.currentIndex = 0;
    }
    // Because it is signed properly, the file passes its check and the values reach the clamping:
    // index 77 becomes 0, hearts 500 becomes 99 and lives −3 becomes 0.
    FileManager::saveSignedFile(ProfileManager::getProfilesFolder(), ProfileManager::getProfilesFileName(), getProductVersion(),
                                record.data(), static_cast<int>(record.size()));
    ProfileManager m;
    EXPECT_EQ(m.currentIndex, 0);
    EXPECT_EQ(m.current().hearts(), 99);
    EXPECT_EQ(m.current().lives(), 0);
}

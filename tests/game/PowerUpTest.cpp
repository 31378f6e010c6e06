// Bonuses: what each kind does when collected (caption, sound, the game's timers, the launcher's
// shots), the blink in its slot, the colour bomb and the extra life's hearts.

#include <cmath>
#include <algorithm>
#include <functional>

#include "LauncherFixture.h"
#include "game/ColorBombPowerUp.h"
#include "game/ExtraLifePowerUp.h"
#include "game/FlareEffect.h"
#include "game/FloatingText.h"
#include "language/Language.h"
#include "media/Sound.h"

namespace {

using PowerUpTest = LauncherTest;

// Collected as the chain collects it: activated, then destroyed.
bool collect(Cargo* bonus) {
    // The piece is activated before it is deleted, so the caption, sound and flare it queues
    // already exist when it goes; the result is whatever activate() returned.
    const bool used = bonus->activate();
    delete bonus;
    return used;
}

TEST_F(PowerUpTest, EachKindShowsItsCaptionPlaysItsSoundAndTakesEffect) {
    struct Case {
        int type;
        TextId caption;
        const char16_t* sound;
        // Reads the quantity the bonus changes: for the timers, the seconds left until the timer
        // ends; for the launcher, its shot time or shot count.
        std::function<double(GameController&, Launcher&)> measure;
        // With set, one bonus makes the measure exactly this; without it, the bonus adds this to
        // the value before. For example, slow gives 0 + 8 = 8 seconds left, and speed shot gives
        // before + 20.
        double change;  // what one bonus adds to the measure, or sets it to
        bool set;
    };
    // The colour bomb measures 0 and changes it by 0, so for it only the caption, sound, statistic
    // and effects are checked.
    const Case cases[] = {
        {Cargo::TYPE_STOP_BONUS, BONUSSTOP, u"railSqueak", [](GameController& g, Launcher&) { return g.stopUntil - g.getGameTime(); }, 5.0, true},
        {Cargo::TYPE_REVERSE_BONUS, BONUSREVERSE, u"steam", [](GameController& g, Launcher&) { return g.reverseUntil - g.getGameTime(); }, 5.0, true},
        {Cargo::TYPE_SLOW_BONUS, BONUSSLOW, u"trainSlow", [](GameController& g, Launcher&) { return g.slowUntil - g.getGameTime(); }, 8.0, true},
        {Cargo::TYPE_SPEED_SHOT_BONUS, BONUSSPEEDSHOT, u"guitar", [](GameController&, Launcher& l) { return l.speedShotTime; }, 20.0, false},
        {Cargo::TYPE_WILDCARD_BONUS, BONUSWILDCARD, u"stardust", [](GameController&, Launcher& l) { return double(l.wildcardShots); }, 4.0, false},
        {Cargo::TYPE_FIREBALL_BONUS, BONUSFIREBALL, u"fireballSound", [](GameController&, Launcher& l) { return double(l.fireballShots); }, 4.0, false},
        {Cargo::TYPE_COLOR_BOMB, BONUSCOLORBOMB, u"boom", [](GameController&, Launcher&) { return 0.0; }, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // SetUp is called again for each case, so every bonus is collected on a freshly started
        // level with its own counts and score; the fixture's own SetUp has already run once before
        // the body.
        SetUp();
        arm();
        // The baseline is taken after arming and 30 frames, so the measure is read from a running
        // game and not from the first frame.
        frames(30);
        const double before = c.measure(*game, *launcher);
        const int texts = effectsOf<FloatingText>();
        const int flares = effectsOf<FlareEffect>();
        const int score = profile().score();
        // Cleared here so that count() below sees only the sound of this one collection.
        TracedSounds::played.clear();

        auto* bonus = static_cast<PowerUp*>(Cargo::createByType(c.type));
        EXPECT_TRUE(bonus->bPowerUp);
        EXPECT_TRUE(bonus->bFixedRotation);
        EXPECT_EQ(bonus->caption, WString(qel->pLanguage->getText(c.caption)));
        EXPECT_TRUE(collect(bonus));

        // A tolerance of 1e-9 is allowed because the timers are game-time differences in double
        // precision.
        EXPECT_NEAR(c.measure(*game, *launcher), (c.set ? 0.0 : before) + c.change, 1e-9);
        EXPECT_EQ(TracedSounds::count(c.sound), 1);
        EXPECT_EQ(game->stats_bonusesCollected, 1);
        // Exactly one new floating caption and one new flare per collection, on top of any left by
        // the frames before.
        EXPECT_EQ(effectsOf<FloatingText>(), texts + 1);
        EXPECT_EQ(effectsOf<FlareEffect>(), flares + 1);
        // A caption, no points.
        EXPECT_EQ(profile().score(), score);
    }
}

TEST_F(PowerUpTest, AmmunitionBonusesClearTheQueueAndAddUp) {
    struct Case {
        int type;
        int expectedType;
    };
    for (const Case& c : {Case{Cargo::TYPE_WILDCARD_BONUS, Cargo::TYPE_WILDCARD}, Case{Cargo::TYPE_FIREBALL_BONUS, Cargo::TYPE_FIREBALL}}) {
        SCOPED_TRACE(c.type);
        SetUp();
        arm();
        // Armed, the launcher holds two queued pieces, and the first bonus must throw both away.
        const std::vector<Cargo*> before = launcher->queuedPieces();
        ASSERT_EQ(before.size(), 2u);
        collect(Cargo::createByType(c.type));
        EXPECT_TRUE(launcher->queuedPieces().empty());
        collect(Cargo::createByType(c.type));
        // Eight shots; the refill loads them at once.
        frame();
        const std::vector<Cargo*> after = launcher->queuedPieces();
        ASSERT_EQ(after.size(), 2u);
        for (Cargo* piece : after) EXPECT_EQ(piece->type, c.expectedType);
        // Two bonuses give 4 + 4 = 8 shots; the two already loaded into the queue leave 6 still
        // counted.
        EXPECT_EQ(launcher->wildcardShots + launcher->fireballShots, 6);
    }
}

TEST_F(PowerUpTest, AFireballBonusWhileWildcardsArePendingLoadsFireballsFirst) {
    arm();
    collect(Cargo::createByType(Cargo::TYPE_WILDCARD_BONUS));
    collect(Cargo::createByType(Cargo::TYPE_FIREBALL_BONUS));
    // Four wildcards and four fireballs are pending when this refill loads two pieces: both are
    // fireballs, leaving 2 fireballs and all 4 wildcards.
    frame();
    for (Cargo* piece : launcher->queuedPieces()) EXPECT_EQ(piece->type, Cargo::TYPE_FIREBALL);
    EXPECT_EQ(launcher->fireballShots, 2);
    EXPECT_EQ(launcher->wildcardShots, 4);
}

TEST_F(PowerUpTest, TimersAreSetNotAddedAndSpeedShotsAddUp) {
    frames(10);
    collect(Cargo::createByType(Cargo::TYPE_SLOW_BONUS));
    collect(Cargo::createByType(Cargo::TYPE_SPEED_SHOT_BONUS));
    frames(60);
    collect(Cargo::createByType(Cargo::TYPE_SLOW_BONUS));
    collect(Cargo::createByType(Cargo::TYPE_SPEED_SHOT_BONUS));
    // The later end wins; the speed shot ran for a second between the two.
    EXPECT_NEAR(game->slowUntil, game->getGameTime() + 8.0, 1e-9);
    // 20 seconds of speed shot, less the 60 frames (one second) that ran, plus 20 more gives 39;
    // the 0.02 tolerance covers frame-time rounding.
    EXPECT_NEAR(launcher->speedShotTime, 39.0, 0.02);
}

TEST_F(PowerUpTest, ASeatedBonusBlinksInItsSlotsColour) {
    Train* train = makeTrain({1, 1}, 1000.0f);
    struct Case {
        int slotColor;
        uint32_t base;
    };
    // Slot colours 3 and 0 blink from white, but colour 7 blinks from a grey base.
    for (const Case& c : {Case{3, 0xFFFFFFFF}, Case{0, 0xFFFFFFFF}, Case{7, 0xFFA0A0A0}}) {
        SCOPED_TRACE(c.slotColor);
        CargoSlot* slot = slotOf(carAt(train, 1));
        slot->setColor(c.slotColor);
        Cargo* bonus = seat(slot, Cargo::TYPE_STOP_BONUS);
        for (double t : {0.0, 0.05, 0.3}) {
            bonus->update(t, 0.0);
            // mix runs from 0 to 1. At t = 0 it is 0.5; at t = 0.05 it is 0.5 + 0.5·sin 0.8 ≈
            // 0.86; at t = 0.3 it is 0.5 + 0.5·sin 4.8 ≈ 0.002, almost the base colour.
            const float mix = 0.5f + 0.5f * std::sin(16.0f * static_cast<float>(t));
            EXPECT_EQ(bonus->color, lerpColor(c.base, Cargo::colorTable[c.slotColor], mix)) << t;
        }
    }
    // Ten seconds seated and it is gone.
    CargoSlot* slot = slotOf(carAt(train, 1));
    // The stop timer is pushed far out so the train stands still while the bonus's seated time
    // runs.
    game->stopUntil = 1.0e9;
    for (int f = 0; f < 599; ++f) harness->frame();
    EXPECT_NE(slot->held, nullptr);
    harness->frame();
    // The bonus is still held after 599 frames, and gone after two more, so its removal falls on
    // the 600th or the 601st frame.
    harness->frame();
    EXPECT_EQ(slot->held, nullptr);
}

TEST_F(PowerUpTest, TheColourBombFillsEveryOpenSlotOfItsColour) {
    game->stopUntil = 1.0e9;
    Train* train = makeTrain({1, 1, 1, 2, 1}, 1100.0f);
    // Green: empty, a wrong piece, a bonus; a wagon with a filled green slot and an empty blue
    // one (it stays in the train); the bomb's own slot.
    CargoSlot* empty = slotOf(carAt(train, 1));
    CargoSlot* wrong = slotOf(carAt(train, 2));
    CargoSlot* withBonus = slotOf(carAt(train, 3));
    CargoSlot* filled = slotOf(carAt(train, 4), 0);
    CargoSlot* blue = slotOf(carAt(train, 4), 1);
    CargoSlot* home = slotOf(carAt(train, 5));
    for (CargoSlot* slot : {empty, wrong, withBonus, filled, home}) slot->setColor(3);
    blue->setColor(5);
    seat(wrong, 5);
    seat(withBonus, 0);
    // The slot first gets a seated piece, which this bonus then replaces; the bomb displacing it
    // must fire it exactly once.
    withBonus->replaceCargo(new TracingBonus());
    Cargo* settled = seat(filled, 3);
    // The bomb takes its colour from the slot it is seated in, green here.
    auto* bomb = static_cast<ColorBombPowerUp*>(seat(home, Cargo::TYPE_COLOR_BOMB));
    EXPECT_EQ(bomb->bombColor, 3);
    EXPECT_EQ(bomb->color, Cargo::colorTable[3]);
    // This frame lists the open green slots that the bomb fills when it is collected.
    frame();
    ASSERT_EQ(home->held, bomb);
    // Pulled out of its slot (as the chain does), then collected.
    home->held = nullptr;
    bomb->slot = nullptr;
    // All three links are cut, so the bomb no longer counts as held by its slot or as a child of
    // it.
    home->removeChild(bomb);
    // The empty green slot is filled after the frame's open slots were listed: it keeps its piece.
    Cargo* late = seat(empty, 3);
    TracedSounds::played.clear();
    EXPECT_TRUE(collect(bomb));

    EXPECT_EQ(empty->held, late);
    EXPECT_EQ(filled->held, settled);
    for (CargoSlot* slot : {wrong, withBonus, home}) {
        ASSERT_NE(slot->held, nullptr);
        EXPECT_EQ(slot->held->type, 3);
        EXPECT_EQ(slot->held->state, Cargo::STATE_SEATED);
        // A single child shows that the displaced piece left the slot and was not kept beside the
        // new one.
        EXPECT_EQ(slot->countChildren(), 1);
    }
    // The blue slot is open but not of the bomb's colour, so it stays empty.
    EXPECT_EQ(blue->held, nullptr);
    EXPECT_EQ(TracingBonus::activations, 1);
    EXPECT_EQ(TracedSounds::count(u"boom"), 1);
    // A bomb with nothing left to fill still shows its caption and sound.
    auto* second = new ColorBombPowerUp();
    second->bombColor = 3;
    const int texts = effectsOf<FloatingText>();
    EXPECT_TRUE(collect(second));
    EXPECT_EQ(TracedSounds::count(u"boom"), 2);
    EXPECT_EQ(effectsOf<FloatingText>(), texts + 1);
}

TEST_F(PowerUpTest, AColourBombSkipsASlotWhoseCarWentSinceTheListWasMade) {
    game->stopUntil = 1.0e9;
    Train* train = makeTrain({1, 1, 1}, 1000.0f);
    for (int i = 1; i <= 3; ++i) slotOf(carAt(train, i))->setColor(3);
    frame();
    // The frame lists all three green slots before the middle car is taken out.
    ASSERT_EQ(game->colorPicker.openSlots.size(), 3u);
    CargoSlot* kept = slotOf(carAt(train, 1));
    // After the removal, carAt(train, 2) is the car that was third.
    train->firstSegment()->removeCar(carAt(train, 2));
    auto* bomb = new ColorBombPowerUp();
    bomb->bombColor = 3;
    collect(bomb);
    EXPECT_EQ(kept->held->type, 3);
    // Both remaining slots are filled; the listed slot of the removed car is passed over.
    EXPECT_EQ(slotOf(carAt(train, 2))->held->type, 3);
}

TEST_F(PowerUpTest, AHeartRaisesTheNoteByAtMostAnOctaveAndTheHundredthIsALife) {
    struct Case {
        int heartsBefore;
        int semitones;  // -1: a life
    };
    // The note rises by the hearts held after this one, capped at an octave: 4 before gives 5
    // semitones, and 11 or more give 12. At 99 before, this is the hundredth heart and gives a
    // life.
    const Case cases[] = {{0, 1}, {4, 5}, {10, 11}, {11, 12}, {12, 12}, {50, 12}, {98, 12}, {99, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heartsBefore);
        profile().resetGame();
        profile().hearts() = c.heartsBefore;
        const int lives = profile().lives();
        const int texts = effectsOf<FloatingText>();
        const int flares = effectsOf<FlareEffect>();
        const int collected = game->stats_bonusesCollected;
        TracedSounds::played.clear();
        auto* bonus = new ExtraLifePowerUp();
        EXPECT_TRUE(bonus->caption.empty());
        bonus->activate();
        if (c.semitones < 0) {
            EXPECT_EQ(profile().lives(), lives + 1);
            // A life resets the hearts to none.
            EXPECT_EQ(profile().hearts(), 0);
            EXPECT_EQ(bonus->caption, WString(qel->pLanguage->getText(EXTRALIFE)));
            EXPECT_EQ(TracedSounds::count(u"extraLife"), 1);
            EXPECT_EQ(TracedSounds::count(u"vibe"), 0);
            EXPECT_EQ(effectsOf<FloatingText>(), texts + 1);
        } else {
            EXPECT_EQ(profile().lives(), lives);
            EXPECT_EQ(profile().hearts(), c.heartsBefore + 1);
            ASSERT_EQ(TracedSounds::played.size(), 1u);
            EXPECT_EQ(TracedSounds::played[0].first, u"vibe");
            // The pitch is the factor for that many semitones, not the sound's random pitch.
            EXPECT_FLOAT_EQ(TracedSounds::played[0].second, Sound::semitoneFactor(c.semitones));
            EXPECT_TRUE(bonus->caption.empty());
            EXPECT_EQ(effectsOf<FloatingText>(), texts);
        }
        // The flare and the statistic are counted for every heart, whether or not it gives a life.
        EXPECT_EQ(effectsOf<FlareEffect>(), flares + 1);
        EXPECT_EQ(game->stats_bonusesCollected, collected + 1);
        delete bonus;
    }
}

// The hundredth heart is a life with its caption and sound; with the most lives a player holds (99)
// no life is added, and the heart is collected as one that is not a life: no caption, no floating
// text, no "extraLife", only the note of the hearts now held (none).
TEST_F(PowerUpTest, TheHundredthHeartIsAnnouncedOnlyWhenItAddsALife) {
    struct Case {
        int livesBefore;
        bool life;
    };
    // With 98 lives one more can be added; at the most lives, none can.
    const Case cases[] = {{98, true}, {ProfileData::MAX_LIVES, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.livesBefore);
        profile().resetGame();
        profile().hearts() = 99;
        profile().lives() = c.livesBefore;
        const int texts = effectsOf<FloatingText>();
        TracedSounds::played.clear();
        auto* bonus = new ExtraLifePowerUp();
        EXPECT_TRUE(bonus->activate());
        EXPECT_EQ(bonus->caption, c.life ? WString(qel->pLanguage->getText(EXTRALIFE)) : WString());
        delete bonus;
        EXPECT_EQ(profile().hearts(), 0);
        EXPECT_EQ(profile().lives(), c.life ? c.livesBefore + 1 : c.livesBefore);
        EXPECT_EQ(TracedSounds::count(u"extraLife"), c.life ? 1 : 0);
        EXPECT_EQ(effectsOf<FloatingText>(), c.life ? texts + 1 : texts);
        if (c.life) {
            EXPECT_EQ(TracedSounds::names(), std::vector<std::u16string>{u"extraLife"});
        } else {
            ASSERT_EQ(TracedSounds::names(), std::vector<std::u16string>{u"vibe"});
            // No hearts are left after this one, so the note is not raised: 0 semitones.
            EXPECT_FLOAT_EQ(TracedSounds::played[0].second, Sound::semitoneFactor(0));
        }
    }
}

TEST_F(PowerUpTest, TheExtraLifeBeatsInFrontOfATurningGlow) {
    auto* heart = new ExtraLifePowerUp();
    heart->position = Vector3(10.0f, 20.0f, 0.0f);
    heart->updateXform();
    game->pCargoLayer->addChild(heart);
    std::vector<Skin*> shown;
    for (int f = 1; f <= 30; ++f) {
        // Frame f is at time f/60, and each step is one sixtieth of a second.
        heart->update(f / 60.0, 1.0 / 60.0);
        shown.push_back(heart->pSkin);
        // The glow's scale swings between 3 and 5 while it turns 16 radians a second.
        const float s = std::sin(8.0f * f / 60.0f) + 4.0f;
        EXPECT_NEAR(heart->glow.scale.x, s, 1e-4f);
        EXPECT_NEAR(heart->glow.rotation.z, 16.0f * f / 60.0f, 1e-3f);
        EXPECT_EQ(heart->glow.position, heart->position);
    }
    // After 30 steps the time is 0.5, and the phase reads the same.
    EXPECT_NEAR(heart->phase, 0.5f, 1e-4f);
    // The frames of the heart are stepped through.
    std::sort(shown.begin(), shown.end());
    // Sorting, then unique, counts the distinct skins shown; more than one means the heart's
    // frames changed.
    EXPECT_GT(std::unique(shown.begin(), shown.end()) - shown.begin(), 1);
}

}  // namespace

// Cars and the tunnel mouth: a car is out of view exactly while it is in the tunnel, whichever
// way it moves. A reverse bonus pulls a train back out, on a level with one track and on one with
// two; what comes out is drawn again, puffs smoke again, and takes cargo only where it is seen.

#include "PlayFixture.h"
#include "game/CarOverlay.h"
#include "game/SmokeEffect.h"

namespace {

// Level 0 has one track; level 78 has two, and the train runs on the first at half the tunnel
// force (late enough in the campaign for a reverse to back the engine wholly out again).
class TunnelTest : public PlayTest, public testing::WithParamInterface<int> {
protected:
    TunnelTest() { levelToPlay = GetParam(); }

    void SetUp() override {
        PlayTest::SetUp();
        // No bonus is dropped into a slot while the test watches.
        game->nextPowerUpTime = 1.0e9;
    }

    // The train laid out with its front at 'front', at rest.
    static void placeFront(Train* train, float front) {
        TrainLayout* segment = train->firstSegment();
        segment->firstCar()->frontPos = front;
        segment->motion.position.x = front;
        segment->motion.velocity = Vector3();
        segment->placeCars();
    }
    // The train comes on at its own pace from where the car and the gap behind it are 'short'
    // units short of the mouth, until they are in the tunnel.
    void driveIn(Train* train, Car* car, float shortOf) {
        placeFront(train, track->tunnelLambda - shortOf + (train->firstSegment()->frontPos() - car->nextFrontPos));
        for (int i = 0; i < 600 && car->nextFrontPos <= track->tunnelLambda; ++i) harness->frame();
        ASSERT_GT(car->nextFrontPos, track->tunnelLambda);
    }
    // Collected as the chain collects it.
    static void collectReverse() {
        Cargo* bonus = Cargo::createByType(Cargo::TYPE_REVERSE_BONUS);
        ASSERT_TRUE(bonus->activate());
        delete bonus;
    }
    // A piece of the slot's colour flying at the slot's centre, offered to the car as the train
    // offers what it catches; one it refuses is taken away again.
    bool offer(Car* car, CargoSlot* slot) {
        Cargo* piece = Cargo::createByType(slot->color);
        const Vector3 at = slot->getCentre();
        piece->position = at;
        piece->motion.position = at;
        piece->updateXform();
        piece->enterState(Cargo::STATE_FLYING);
        game->pCargoLayer->addChild(piece);
        const bool taken = car->receiveCargo(piece);
        if (!taken) {
            game->pCargoLayer->removeChild(piece);
            delete piece;
        }
        return taken;
    }
    static bool shown(const Car* car) { return !car->bHidden && !car->overlay->bHidden; }
    // A car wholly short of the mouth.
    bool outside(const Car* car) const { return car->frontPos <= track->tunnelLambda; }
};

// The engine goes in first and is the first to come back when a reverse bonus pulls the train
// out: it is drawn as soon as it is out (it stayed hidden for seconds), its chimney puffs only
// while it is drawn (it smoked above the empty track), and once the bonus has run out and the
// train goes in again the engine is hidden again.
TEST_P(TunnelTest, AReversedEngineIsSeenAndSmokesOnlyOutsideTheTunnel) {
    Train* train = makeTrain({1, 1}, track->createLambda);
    Car* engine = carAt(train, 0);
    driveIn(train, engine, 5.0f);
    ASSERT_FALSE(shown(engine));
    collectReverse();

    int framesOut = 0, hiddenOut = 0, puffsHidden = 0, puffsShown = 0;
    bool backIn = false;
    for (int i = 0; i < 1200 && !backIn; ++i) {
        // The frame's own puffs: the layer is emptied before it.
        game->pEffectsLayer->deleteChildren();
        harness->frame();
        const int puffs = effectsOf<SmokeEffect>();
        (shown(engine) ? puffsShown : puffsHidden) += puffs;
        if (outside(engine)) {
            ++framesOut;
            hiddenOut += !shown(engine);
        }
        backIn = framesOut > 0 && engine->nextFrontPos > track->tunnelLambda;
    }
    EXPECT_GT(framesOut, 30) << "the reverse brings the engine wholly out of the tunnel";
    EXPECT_EQ(hiddenOut, 0) << "frames with the engine out of the tunnel but not drawn";
    EXPECT_EQ(puffsHidden, 0) << "puffs from an engine that is not drawn";
    EXPECT_GT(puffsShown, 0) << "the engine smokes again once it is out";
    ASSERT_TRUE(backIn) << "the train goes in again once the bonus has run out";
    EXPECT_FALSE(shown(engine));
    EXPECT_EQ(game->state, GameController::STATE_PLAYING);
}

// A wagon that comes back out with an open slot is drawn again and takes cargo again; while it is
// out of view none of its slots takes a piece (a wagon left hidden took pieces into a slot that
// had come back out of the tunnel, where the player could not see it). (In play an open slot that reaches the mouth ends the attempt, so a wagon
// goes wholly in only while the level is not being played: the game is held before its start.)
TEST_P(TunnelTest, AReversedWagonTakesCargoOnlyWhileItIsSeen) {
    game->state = GameController::STATE_WHISTLE;
    Train* train = makeTrain({1, 1}, track->createLambda);
    Car* wagon = carAt(train, 1);
    CargoSlot* slot = slotOf(wagon);
    driveIn(train, wagon, 5.0f);
    ASSERT_FALSE(shown(wagon));
    collectReverse();

    int framesHidden = 0;
    bool out = false;
    for (int i = 0; i < 300 && !out; ++i) {
        harness->frame();
        out = outside(wagon);
        if (out || shown(wagon)) continue;
        ++framesHidden;
        ASSERT_FALSE(offer(wagon, slot)) << "a slot of a wagon that is not drawn took a piece, " << wagon->frontPos - track->tunnelLambda
                                         << " units in";
    }
    EXPECT_GT(framesHidden, 0);
    ASSERT_TRUE(out) << "the reverse brings the wagon wholly out of the tunnel";
    EXPECT_TRUE(shown(wagon));
    EXPECT_TRUE(offer(wagon, slot)) << "the wagon is out: its open slot takes a piece of its colour";
}

INSTANTIATE_TEST_SUITE_P(Levels, TunnelTest, testing::Values(0, 78), [](const testing::TestParamInfo<int>& info) {
    return info.param == 0 ? std::string("OneTrack") : std::string("TwoTracks");
});

}  // namespace

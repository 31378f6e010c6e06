/*
 * Decides what a cargo slot does with a thrown piece and runs the slot each frame. receiveCargo
 * applies the refusals, the collision test, the fireball rule and the hand-off to a neighbour, and
 * take then seats the piece and scores it. acceptCargo and replaceCargo both swap in the new piece
 * and give the former one to dropFormer, which detaches, maybe fires, and releases it. update
 * keeps the track position and hidden flag current, ends the attempt when an open slot reaches the
 * tunnel, and offers a misplaced piece to the launcher chain; serialize validates what it reads
 * before anything is seated.
 */
#include "game/CargoSlot.h"

#include <cmath>

#include "ui/Global.h"
#include "engine/Logger.h"
#include "engine/Packet.h"
#include "engine/Qel.h"
#include "game/Car.h"
#include "game/Cargo.h"
#include "game/FlareEffect.h"
#include "game/GameController.h"
#include "game/Launcher.h"
#include "game/LauncherChain.h"
#include "game/Track.h"
#include "game/Train.h"
#include "game/TrainLayout.h"
#include "language/Language.h"

namespace {

// The full circle of angles the slot's flare spreads its sparks over.
constexpr float kTwoPi = 6.28318530718f;

// Takes an object out of whatever list holds it.
void detach(QelBase* object) {
    // An object with no owner is left alone, so detaching twice is harmless.
    if (object->owner) static_cast<QelBase*>(object->owner)->removeChild(object);
}

const Track* trackOf(const Car* car) {
    // A break anywhere in car, segment or train gives no track; update then treats the slot as not
    // hidden and skips the tunnel test.
    return car && car->segment && car->segment->train ? car->segment->train->track : nullptr;
}

}  // namespace

CargoSlot::CargoSlot(Car* owningCar, int slotColor) : car(owningCar) { setColor(slotColor); }

CargoSlot::~CargoSlot() {
    // The picker's open-slot list must not keep a pointer to a slot being deleted.
    if (GameController* game = GameController::current()) game->colorPicker.removeOpenSlot(this);
}

Skin* CargoSlot::dockSkin(int color) {
    // Without the global game object the plain dock is used.
    const bool colorBlind = game && game->gameConfiguration.bColorBlind;
    // The colour-blind frames are numbered from 1, so colour 2 uses "dock:3"; every other player
    // gets "dock:0".
    return GameController::findSkin(colorBlind ? format(u"dock:%d", color + 1) : WString(u"dock:0"));
}

void CargoSlot::setColor(int newColor) {
    color = newColor;
    // An out-of-range colour is still stored, but the tint, skin and transform keep their previous
    // values.
    if (color < 0 || color >= Cargo::TYPE_COLOR_COUNT) return;
    Renderable::color = Cargo::colorTable[color];
    pSkin = dockSkin(color);
    updateXform();
}

// A held piece of another colour leaves the slot open.
bool CargoSlot::isFilled() const { return held && held->fits(color); }

bool CargoSlot::refusesOutright(const Cargo* piece) const {
    // A held power-up may be displaced by any piece, while an ordinary held piece lets only a
    // fireball through; a hidden slot refuses even that.
    if (held && !held->bPowerUp && piece->type != Cargo::TYPE_FIREBALL) return true;
    return bHidden;
}

Vector3 CargoSlot::getCentre() const { return Vector3(worldXform.m[3][0], worldXform.m[3][1], worldXform.m[3][2]); }

bool CargoSlot::receiveCargo(Cargo* piece, bool redirected) {
    if (refusesOutright(piece)) return false;
    // A redirected piece already hit the neighbour that passed it, so the collision test is
    // skipped.
    if (!redirected && !collide(piece)) return false;
    // A fireball is never tested with fits: a filled slot refuses it and any other slot burns it.
    if (piece->type == Cargo::TYPE_FIREBALL) return isFilled() ? false : burn(piece);
    if (!piece->fits(color)) {
        // A result of -1 means no neighbour qualified, so this slot takes the misfit itself; 1 or
        // 0 is the neighbour's answer, and a neighbour's refusal makes this slot refuse too.
        const int passed = passToNeighbour(piece);
        if (passed >= 0) return passed != 0;
    }
    // Reached with a non-fitting piece too; take then counts it as a wrong placement.
    return take(piece);
}

CargoSlot* CargoSlot::previousSlot() const {
    // Within the car the previous slot is the previous sibling in its slot list.
    if (prev) return static_cast<CargoSlot*>(prev);
    // The last slot of the car ahead in the same segment; a car without slots offers none.
    const auto* ahead = car ? static_cast<const Car*>(car->prev) : nullptr;
    // A car ahead with no slots has no lastChild, so the result is null.
    return ahead ? static_cast<CargoSlot*>(ahead->slots.lastChild) : nullptr;
}

CargoSlot* CargoSlot::nextSlot() const {
    if (next) return static_cast<CargoSlot*>(next);
    const auto* behind = car ? static_cast<const Car*>(car->next) : nullptr;
    return behind ? static_cast<CargoSlot*>(behind->slots.firstChild) : nullptr;
}

int CargoSlot::passToNeighbour(Cargo* piece) {
    // Either candidate may be null at the ends of a segment.
    CargoSlot* candidates[2] = {previousSlot(), nextSlot()};
    if (candidates[0] && candidates[1]) {
        const Vector3 at = piece->position;
        // The nearer first; on a tie the previous one.
        if (Vector3::distance(at, candidates[1]->getCentre()) < Vector3::distance(at, candidates[0]->getCentre()))
            std::swap(candidates[0], candidates[1]);
    }
    for (CargoSlot* candidate : candidates) {
        // Occupied neighbours and neighbours whose colour the piece does not fit are skipped.
        if (!candidate || candidate->held || !piece->fits(candidate->color)) continue;
        // The neighbour can still refuse, for instance when hidden. Because the piece fits the
        // neighbour, that neighbour never passes it further.
        return candidate->receiveCargo(piece, true) ? 1 : 0;
    }
    return -1;
}

// Counts as a correct placement but leaves the streak as it was; the fireball piece itself is not
// seated.
bool CargoSlot::burn(Cargo*) {
    GameController* game = GameController::current();
    if (game) ++game->stats_correctPlacements;
    // The former piece, if any, is dropped and fired, since the new piece always fits.
    replaceCargo(Cargo::createByType(color));
    GameController::playSoundPanned(u"fireworkBangShort", getCentre().x);
    return true;
}

bool CargoSlot::take(Cargo* piece) {
    detach(piece);
    acceptCargo(piece);
    GameController* game = GameController::current();
    const float x = getCentre().x;
    // Judged after acceptCargo, so the test uses the newly seated piece.
    if (isFilled()) {
        int streak = 0;
        if (game) {
            ++game->stats_correctPlacements;
            streak = ++game->stats_placementStreak;
        }
        // Only with a game can the streak be above 0, so game is non-null below. Every fifth hit
        // pays 100 per step: a streak of 10 gives 1000 points and "streak x10".
        if (streak > 0 && streak % 5 == 0) {
            // Without a loaded language the built-in format string is used.
            const char16_t* text = qel && qel->pLanguage ? qel->pLanguage->getText(STREAKX) : u"streak x%d";
            game->showFloatingScore(getCentre(), streak * 100, format(text, streak));
            GameController::noteAward(GameController::AWARD_STREAK, streak * 100, streak);
            GameController::playSoundPanned(u"streak", x);
        } else {
            GameController::playSoundPanned(u"tick", x);
        }
    } else {
        // A wrong placement resets the streak to 0.
        if (game) {
            ++game->stats_incorrectPlacements;
            game->stats_placementStreak = 0;
        }
        GameController::playSoundPanned(u"wrong", x);
    }
    return true;
}

void CargoSlot::dropFormer(Cargo* former, bool fire) {
    // Nothing to drop when the slot was empty.
    if (!former) return;
    // Out of the slot before it fires: a colour bomb that refills this slot must not find itself.
    detach(former);
    // The back pointer is cleared so the piece no longer names this slot when it fires.
    former->slot = nullptr;
    if (fire) former->activate();
    former->release();
}

void CargoSlot::acceptCargo(Cargo* piece) {
    // The former piece is saved before held is overwritten, so it is dropped only once the new
    // piece is in place.
    Cargo* former = held;
    held = piece;
    detach(piece);
    addChild(piece);
    piece->slot = this;
    // Glides in, unlike replaceCargo, which seats the piece at once through placeInSlot.
    piece->enterState(Cargo::STATE_GLIDING);
    placementIcon.position = getCentre();
    placementIcon.updateXform();
    dropFormer(former, piece->fits(color));
}

void CargoSlot::replaceCargo(Cargo* piece) {
    Cargo* former = held;
    held = piece;
    detach(piece);
    addChild(piece);
    piece->placeInSlot(this);
    dropFormer(former, piece->fits(color));
}

void CargoSlot::fillWithColor(bool flare) {
    replaceCargo(Cargo::createByType(color));
    // At detail level 0 or below, or when no flare is asked for, the slot is filled without
    // sparks.
    if (!flare || GameController::detailLevel() <= 0) return;
    GameController* game = GameController::current();
    if (!game || !game->pEffectsLayer) return;
    const Vector3 at = getCentre();
    game->pEffectsLayer->addChild(new FlareEffect(at.x, at.y, at.z, 5, 50.0f, 70.0f, 0.0f, kTwoPi, 3.0f, Cargo::colorTable[color]));
}

void CargoSlot::update(double time, double dt) {
    // The base state clock advances before the positions are recomputed.
    StateBase::tick(time, dt);
    const Track* track = trackOf(car);
    // The car's track position plus the slot's local offset: a car at 300 and x = -20 gives 280,
    // and with radius 30 the front is 298 and the rear 262.
    trackPos = (car ? car->trackPos : 0.0f) + position.x;
    frontPos = trackPos + widthFactor * boundsRadius;
    rearPos = trackPos - widthFactor * boundsRadius;
    bHidden = track && track->isHidden(trackPos);

    const bool filled = isFilled();
    // The icon is placed and styled only over a held piece that does not fit.
    if (held && !filled) {
        placementIcon.position = getCentre();
        // A power-up shows a steady icon in the slot's colour, while an ordinary misfit pulses
        // between grey and white at 16 radians a second.
        if (held->bPowerUp) {
            placementIcon.pSkin = GameController::findSkin(u"placementIcons:1");
            placementIcon.color = Cargo::colorTable[color];
        } else {
            placementIcon.pSkin = GameController::findSkin(u"placementIcons:0");
            placementIcon.color = lerpColor(0xFF808080, 0xFFFFFFFF, 0.5f + 0.5f * std::sin(16.0f * static_cast<float>(time)));
        }
        placementIcon.updateXform();
    }

    // An open slot entering the tunnel ends the attempt, while the game is being played.
    GameController* game = GameController::current();
    // An empty slot counts as unfinished too; after the state change the test no longer matches.
    if (!filled && track && rearPos > track->tunnelLambda && game && game->state == GameController::STATE_PLAYING)
        game->gotoState(GameController::STATE_LOST, 0.0);

    // A piece that has died is released here and the slot becomes empty.
    if (!held) return;
    held->update(time, dt);
    if (held->bDead) {
        held->release();
        held = nullptr;
        return;
    }
    // Only a visible, non-fitting piece is offered to the launcher chain, and only when a launcher
    // and its chain exist.
    if (bHidden || held->fits(color) || !game || !game->pLauncher || !game->pLauncher->chain) return;
    Cargo* piece = held;
    if (game->pLauncher->chain->grab(piece)) {
        held = nullptr;
        // On a successful grab the slot gives the piece up and clears its back pointer.
        piece->slot = nullptr;
    }
}

void CargoSlot::render() {
    // A slot in a hidden stretch draws nothing at all, not even its piece.
    if (bHidden) return;
    const bool filled = isFilled();
    // The dock is drawn only while the slot is open; a filled slot shows just its piece.
    if (!filled) Renderable::render();
    if (held) held->render();
    if (held && !filled) placementIcon.render();
}

bool CargoSlot::serialize(Packet& packet) {
    // Values go through locals, so reading changes no member until every check has passed.
    int32_t savedColor = color;
    packet.doInt(&savedColor);
    uint8_t hasPiece = held ? 1 : 0;
    packet.doBit(&hasPiece, 0);
    int32_t savedType = held ? held->type : 0;
    // The type travels only when a piece is held; when it is absent, the type is left at 0.
    if (hasPiece & 1) packet.doInt(&savedType);
    if (packet.bWriting) return true;
    const char16_t* fn = u"CargoSlot::serialize";
    // A short read is refused before the values are checked.
    if (packet.bBadData) return Train::refuseData(packet, fn, u"the slot is cut short");
    if (savedColor < 0 || savedColor >= Cargo::TYPE_COLOR_COUNT) return Train::refuseData(packet, fn, u"a colour outside 0-7");
    if ((hasPiece & 1) && !Cargo::isKnownType(savedType)) return Train::refuseData(packet, fn, u"a piece of no known type");
    // A fireball turns into a piece of the slot's colour as it lands: it never rests in a slot.
    if ((hasPiece & 1) && savedType == Cargo::TYPE_FIREBALL) return Train::refuseData(packet, fn, u"a fireball resting in a slot");
    // On a successful read the piece is seated at once through replaceCargo, with no gliding and
    // no score.
    setColor(savedColor);
    if (hasPiece & 1) replaceCargo(Cargo::createByType(savedType));
    return true;
}

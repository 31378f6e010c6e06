/*
 * Runs the game headlessly in fixed 1/60 s steps and reduces each frame's state to a 64-bit FNV-1a
 * hash, so that two runs can be compared frame by frame. The constructor installs a controllable
 * clock, a recording graphics device, silent audio and forced input focus, then runs the loader.
 * buildLevel makes a bare world with one level, a probe group and a depth pass, while newGame,
 * startGame and playLevel make a full GameController that owns its own world layer. Each of these
 * first calls clearWorld. frame() pins the engine's timer, runs one engine frame, optionally mixes
 * that frame's audio, and returns hash(). Input arrives through synthetic SDL key events and
 * direct calls on the input object.
 */
#include "game/harness/PlayHarness.h"

#include <SDL.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstring>

#include "runtime/QelRuntime.h"
#include "ui/ContextManager.h"
#include "game/GameGlobal.h"
#include "menus/Loader.h"
#include "engine/Qel.h"
#include "engine/Random.h"
#include "engine/ResourceManager.h"
#include "ui/ProfileData.h"
#include "game/Car.h"
#include "game/Cargo.h"
#include "game/CargoSlot.h"
#include "game/GameController.h"
#include "game/Launcher.h"
#include "game/LayoutTable.h"
#include "game/Level.h"
#include "game/Track.h"
#include "game/Train.h"
#include "game/TrainLayout.h"
#include "game/WorldManager.h"
#include "media/Camera.h"
#include "media/QelGraphics.h"
#include "media/QelInput.h"
#include "media/Skin.h"
#include "platform/AudioLibrary.h"
#include "platform/InputFocus.h"
#include "platform/KeyCodeTable.h"
#include "platform/KeyboardDevice.h"
#include "support/RecordingDirect3D.h"

namespace {

// Used both to advance the clock and as the frame timer's stamp difference, so every frame's dt is
// identical.
constexpr double kFrameStep = 1.0 / 60.0;

// The depth pass in the playfield's order: after the level (scene, tracks, launcher bases) and
// the objects that move along the tracks.
class DepthPass : public QelBase {
public:
    // Holds the manager by reference; buildLevel passes the host's manager, which lives as long as
    // the harness.
    explicit DepthPass(DepthManager& manager) : manager(manager) {}
    void update(double time, double dt) override { manager.update(time, dt); }
    void render() override { manager.render(); }
    DepthManager& manager;
};

// FNV-1a over bytes.
class Hasher {
public:
    // Copies the raw bytes, so a float's exact bit pattern counts (0.0f and -0.0f hash
    // differently), as do any padding bytes of T.
    template <typename T>
    void add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        // FNV-1a step: xor the byte in, then multiply by the 64-bit FNV prime, wrapping modulo
        // 2^64.
        for (unsigned char b : bytes) h = (h ^ b) * 0x100000001B3ull;
    }
    // Component by component, so nothing in Vector3's layout beyond x, y and z enters the hash.
    void add(const Vector3& v) {
        add(v.x);
        add(v.y);
        add(v.z);
    }
    // The 64-bit FNV offset basis.
    uint64_t h = 0xCBF29CE484222325ull;
};

// Pre-order, depth-first walk. An object passing several casts, such as a Car that is also a
// TrackObject and a Renderable, adds each group in this fixed order, so a change to field order or
// child order changes every hash.
void hashTree(Hasher& hasher, const QelBase* object) {
    hasher.add(object->getClass()->id);
    hasher.add(object->state);
    hasher.add(object->bDead);
    if (const auto* r = dynamic_cast<const Renderable*>(object)) {
        hasher.add(r->position);
        hasher.add(r->rotation);
        hasher.add(r->scale);
        hasher.add(r->color);
        hasher.add(r->bHidden);
        hasher.add(r->bVisible);
    }
    if (const auto* t = dynamic_cast<const TrackObject*>(object)) {
        hasher.add(t->depth);
        hasher.add(t->trackPos);
    }
    if (const auto* train = dynamic_cast<const Train*>(object)) {
        hasher.add(train->engineForce);
        hasher.add(train->slotQuota);
        hasher.add(train->slotsSpawned);
        hasher.add(train->comboCount);
    }
    if (const auto* segment = dynamic_cast<const TrainLayout*>(object)) {
        hasher.add(segment->motion.position);
        hasher.add(segment->motion.velocity);
    }
    if (const auto* car = dynamic_cast<const Car*>(object)) {
        hasher.add(car->kind);
        hasher.add(car->frontPos);
        hasher.add(car->rearPos);
        hasher.add(car->nextFrontPos);
        // The slots hang off the car's own slot list, not its children.
        for (const BasicLink* slot = car->slots.firstChild; slot; slot = slot->next) hashTree(hasher, static_cast<const QelBase*>(slot));
    }
    if (const auto* slot = dynamic_cast<const CargoSlot*>(object)) {
        hasher.add(slot->color);
        hasher.add(slot->trackPos);
        // An empty slot adds -1 in place of the held piece's type.
        hasher.add(slot->held ? slot->held->type : -1);
    }
    if (const auto* piece = dynamic_cast<const Cargo*>(object)) {
        hasher.add(piece->type);
        hasher.add(piece->spinAngle);
        hasher.add(piece->motion.position);
        hasher.add(piece->lifetime);
    }
    if (const auto* launcher = dynamic_cast<const Launcher*>(object)) {
        hasher.add(launcher->aimAngle);
        hasher.add(launcher->cycleProgress);
        hasher.add(launcher->positionIndex);
    }
    // Children are hashed after the object's own fields, in link order.
    for (const BasicLink* child = object->firstChild; child; child = child->next) hashTree(hasher, static_cast<const QelBase*>(child));
}

}  // namespace

// Without a game, level objects sort in the host's own manager; once a game exists, they sort in
// the game's manager.
DepthManager* PlayHarness::Host::getDepthManager() { return game ? &game->depthManager : &depthManager; }

// Requests are only queued; buildLevel and newGame clear the queue.
void PlayHarness::Host::addTrain(Track* track) { trainRequests.push_back(track); }

// Starts at the track's createLambda, with the skin looked up by name in the resource manager.
PlayHarness::Probe::Probe(Track* track, float speed) : track(track), speed(speed) {
    pSkin = static_cast<Skin*>(qel->pResourceManager->find(true, u"car:1"));
    trackPos = track->createLambda;
}

// Moves speed*dt along the path, for example 120 units/s at 1/60 s gives 2 units a frame. Past the
// path's length it jumps back to createLambda, and past tunnelLambda it is hidden.
void PlayHarness::Probe::update(double time, double dt) {
    trackPos += speed * static_cast<float>(dt);
    if (trackPos > track->path.length) trackPos = track->createLambda;
    Vector3 point;
    float heading = 0.0f;
    track->path.getPoint(trackPos, point, &heading, &depth);
    const Vector3 turn(0.0f, 0.0f, heading);
    set(nullptr, &point, &turn, nullptr, nullptr, nullptr);
    bHidden = trackPos > track->tunnelLambda;
    TrackObject::update(time, dt);
}

// The audio driver is set only if the caller has not already set it (overwrite 0), while error
// silencing is always forced. The clock, the graphics factory, the focus override and the key
// state are all in place before the runtime and the game are created.
PlayHarness::PlayHarness(uint32_t seed, bool mixByHand) : seed(seed), mixByHand(mixByHand) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("VESK_SILENT_ERRORS", "1", 1);
    platform::Clock::setCurrent(&clock);
    QelGraphics::createDirect3D = &RecordingDirect3D::create;
    platform::setInputFocusOverride(1);
    platform::KeyboardDevice::clearKeys();
    engine = new QelRuntime();
    if (mixByHand) {
        // The same output on the silent device, which mixes only when asked; nothing is loaded yet.
        BASS_INFO info{};
        // Takes the frequency of the device the runtime opened, then reopens BASS on device 0 (no
        // sound) at that same rate, so mixing by hand gives the same sample count.
        BASS_GetInfo(&info);
        outputRate = static_cast<int>(info.freq);
        BASS_Free();
        BASS_Init(0, static_cast<DWORD>(outputRate), BASS_DEVICE_3D, nullptr, nullptr);
    }
    // English, without the language screen; every loader step up to the hand-over to the menus.
    engine->singleLanguage = 0;
    application = new GameGlobal();
    Loader* loader = application->initPreLoader();
    while (loader->currentStep < Loader::STEP_COUNT - 1) loader->loadStuff(false);
    // Draw calls are not recorded unless a caller turns recording on.
    setRecording(false);
    if (engine->pQelInput && engine->pQelInput->keyboardDevice) engine->pQelInput->keyboardDevice->acquire();
    LevelHost::setCurrent(&host);
}

// The world is cleared while the application and its context manager still exist. The global
// overrides are undone last.
PlayHarness::~PlayHarness() {
    clearWorld();
    if (LevelHost::current() == &host) LevelHost::setCurrent(nullptr);
    delete application;
    delete engine;
    engine = nullptr;
    platform::KeyboardDevice::clearKeys();
    platform::setInputFocusOverride(-1);
    platform::Clock::setCurrent(nullptr);
}

// The world's owner depends on the mode: with a game, the game owns it; otherwise the harness does
// (deleting a null world does nothing).
void PlayHarness::clearWorld() {
    if (game) {
        // The game deletes its layers with the level in them, and leaves the application.
        if (game->owner) static_cast<QelBase*>(game->owner)->removeChild(game);
        // Clears the context manager's pointers so that they do not refer to the deleted game.
        if (application->pContextManager && application->pContextManager->pLastActive == game) application->pContextManager->pLastActive = nullptr;
        if (application->pContextManager && application->pContextManager->pTop == game) application->pContextManager->pTop = nullptr;
        // Turned off so that deleting the game does not save the profile.
        game->bSaveWhenDeleted = false;
        delete game;
        game = nullptr;
        host.game = nullptr;
    } else {
        delete world;
    }
    world = nullptr;
    level = nullptr;
}

// Resets the seed and frame count, so equal calls give equal hash sequences.
Level* PlayHarness::buildLevel(int number) {
    clearWorld();
    randomSeed = seed;
    frames = 0;
    host.trainRequests.clear();
    LevelHost::setCurrent(&host);

    // The fractions the game sets for the level: the sprint grows with the campaign's progress
    // unless the level's row fixes it.
    const float progress = std::clamp(static_cast<float>(number) / static_cast<float>(LayoutTable::LAST_LEVEL), 0.0f, 1.0f);
    const LevelRow& row = LayoutTable::row(number);
    host.sprintFraction = row.sprintFraction > 0.0f ? row.sprintFraction : 0.15f * progress + 0.35f;
    host.refillFraction = 0.75f;

    // The child order is the level group, then the probes, then the depth pass; addProbes finds
    // the probes as the world's second child.
    world = new Context();
    world->pCamera->position = Vector3(0.0f, 16.0f, -400.0f);
    world->pCamera->target = Vector3(0.0f, 16.0f, 0.0f);
    // Updated with zero time, so the camera is placed before the first frame.
    world->pCamera->update(0.0, 0.0);
    auto* levelGroup = new QelBase();
    world->addChild(levelGroup);
    world->addChild(new QelBase());  // the probes
    world->addChild(new DepthPass(host.depthManager));
    level = createLevelLayout(number);
    level->buildScene();
    levelGroup->addChild(level);

    return level;
}

GameController* PlayHarness::newGame(int number) {
    clearWorld();
    randomSeed = seed;
    frames = 0;
    host.trainRequests.clear();

    // Every game starts from the same input: the mouse's pointer in the middle, no button down.
    QelInput* input = engine->pQelInput;
    // Clears the current, previous and message state of buttons 0 to 3.
    for (int button = 0; button < 4; ++button) input->mouseButtonMsg[button] = input->mouseButtons[button] = input->prevMouseButtons[button] = 0;
    setPointer(static_cast<float>(engine->pQelGraphics->layoutWidth) / 2.0f, static_cast<float>(engine->pQelGraphics->layoutHeight) / 2.0f);

    game = new GameController();
    // Registered with the application and the host, so both see the same controller.
    application->pGameController = game;
    host.game = game;
    // A new game for the player at that level: score, hearts and lives as at the start.
    if (ProfileData* profile = GameController::currentProfile()) {
        profile->resetGame();
        profile->level() = number;
    }
    // The game's world layer replaces any world built by buildLevel; clearWorld has already freed
    // that one.
    world = game->pWorldLayer;
    return game;
}

// Both transitions run at once, so the level is built and playing before the first frame.
Level* PlayHarness::startGame(int number) {
    newGame(number);
    // The level's set-up and build as the first state makes them, then straight into play.
    game->gotoState(GameController::STATE_PREPARING);
    game->gotoState(GameController::STATE_PLAYING);
    level = game->pLevel;
    return level;
}

// Unlike startGame, this leaves the controller's own start sequence to run over the following
// frames.
GameController* PlayHarness::playLevel(int number) {
    newGame(number);
    game->startGame();
    return game;
}

// Does nothing without a game or a context manager.
void PlayHarness::pushGame() {
    if (!game || !application->pContextManager) return;
    ContextManager* stack = application->pContextManager;
    // Only the game (and what it pushes) on the stack.
    while (Context* top = stack->getTopContext()) {
        stack->removeChild(top);
        // Every other context is released, but the game is not, since clearWorld deletes it.
        if (top != game) top->release();
    }
    stack->pLastActive = nullptr;
    stack->pushContext(game);
}

// Returns nullptr unless a game with a level exists. The shot starts at the first launcher
// position, or at the origin if there is none.
Cargo* PlayHarness::shoot(int type, const Vector3& target) {
    if (!game || !level) return nullptr;
    Cargo* piece = Cargo::createByType(type);
    const Vector3 from = level->launcherPositions.empty() ? Vector3() : level->launcherPositions[0];
    const Vector3 toward = target - from;
    const float distance = toward.length();
    // A target equal to the start point fires along +y instead of dividing by zero.
    const Vector3 direction = distance > 0.0f ? toward * (1.0f / distance) : Vector3(0.0f, 1.0f, 0.0f);
    piece->position = from;
    piece->motion.position = from;
    // The speed is 640 times the level's scale, for example a scale of 1.5 gives 960 units/s.
    piece->motion.velocity = direction * (640.0f * level->shotSpeedScale);
    piece->updateXform();
    piece->enterState(Cargo::STATE_FLYING);
    game->pCargoLayer->addChild(piece);
    ++game->stats_shotsFired;
    return piece;
}

// One probe per track, all at the same speed. Returns an empty list without a world or level.
std::vector<PlayHarness::Probe*> PlayHarness::addProbes(float speed) {
    std::vector<Probe*> probes;
    if (!world || !level) return probes;
    auto* layer = static_cast<QelBase*>(world->firstChild->next);
    for (Track* track : level->getTracks()) {
        auto* probe = new Probe(track, speed);
        layer->addChild(probe);
        probes.push_back(probe);
    }
    return probes;
}

uint64_t PlayHarness::frame() {
    // The engine's step is the difference of the frame timer's stamps: set so that it is exactly
    // the same 1/60 s every frame, whatever the clock's reading (its rounding would otherwise
    // differ between runs that start at different times).
    engine->frameTimer.period = 0.0;
    engine->frameTimer.previousFrameTime = 0.0;
    engine->frameTimer.frameTime = kFrameStep;
    clock.advance(kFrameStep);
    Context* root = world;
    if (game) {
        // The game runs its own frame (its colour picker, rules and states), on the screen stack
        // once pushed there.
        root = game->owner && application->pContextManager ? static_cast<Context*>(application->pContextManager) : game;
        // Reloaded each frame because the game's states create its level and world layer.
        level = game->pLevel;
        world = game->pWorldLayer;
    }
    timespec before{}, after{};
    // Thread CPU time, covering the engine frame only and not the mixing or the hashing.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    engine->frame(root);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    lastFrameCpuSeconds = static_cast<double>(after.tv_sec - before.tv_sec) + 1e-9 * static_cast<double>(after.tv_nsec - before.tv_nsec);
    if (mixByHand) {
        // The output of the frame's 1/60 s, counted from the first frame so that no frame's share
        // is lost to rounding.
        const auto total = [this](int n) { return static_cast<size_t>(static_cast<int64_t>(n) * outputRate / 60); };
        const size_t count = total(frames + 1) - total(frames);
        const size_t at = output.size();
        // Two values per sample frame are reserved before mixing into the new tail.
        output.resize(at + 2 * count);
        platform::audioMixOutput(output.data() + at, static_cast<int>(count));
    }
    ++frames;
    // frames is incremented first, so the first frame's hash includes frames=1.
    return hash();
}

std::vector<uint64_t> PlayHarness::run(int count) {
    std::vector<uint64_t> hashes;
    // A negative count reserves nothing and runs no frames.
    hashes.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) hashes.push_back(frame());
    return hashes;
}

void PlayHarness::setKey(int keyCode, bool down) {
    // Uses the first row with this code and a non-zero scancode; codes with no such row are
    // ignored.
    for (const platform::KeyCodeRow& row : platform::keyCodeTable) {
        if (row.dik != keyCode || row.scancode == 0) continue;
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = static_cast<SDL_Scancode>(row.scancode);
        platform::KeyboardDevice::handleEvent(event);
        return;
    }
}

// Switches to mouse mode, then converts layout coordinates to window pixels, rounding to the
// nearest pixel (+0.5 for non-negative values).
void PlayHarness::setPointer(float x, float y) {
    QelInput* input = engine->pQelInput;
    input->setInputMode(INPUTMODE_MOUSE);
    const Vector3 w = input->layoutToWindow(Vector3(x, y, 0.0f));
    input->onMouseMove(static_cast<int>(w.x + 0.5f), static_cast<int>(w.y + 0.5f));
}

void PlayHarness::setMouseButton(int button, bool down) {
    if (down) engine->pQelInput->onMouseButtonDown(button);
    else engine->pQelInput->onMouseButtonUp(button);
}

void PlayHarness::setRecording(bool on) {
    // Does nothing when there is no device.
    if (RecordingDevice* d = device()) d->bRecording = on;
}

RecordingDevice* PlayHarness::device() const {
    if (!engine || !engine->pQelGraphics || !engine->pQelGraphics->dxDevice) return nullptr;
    // The cast holds because the constructor installed RecordingDirect3D::create as the device
    // factory.
    return static_cast<RecordingDevice*>(engine->pQelGraphics->dxDevice);
}

// Covers the frame count, the seed, the world's object tree, the game's counters and timers, the
// depth manager's objects in their sorted order, and three render statistics.
uint64_t PlayHarness::hash() const {
    Hasher hasher;
    hasher.add(frames);
    hasher.add(randomSeed);
    if (world) {
        hasher.add(world->totalTime);
        hashTree(hasher, world);
    }
    if (game) {
        for (int statistic : {game->stats_shotsFired, game->stats_correctPlacements, game->stats_incorrectPlacements,
                              game->stats_placementStreak, game->carsSpawned, game->carsCompleted, game->trainsSpawned, game->state,
                              game->command, game->stats_bonusesSpawned})
            hasher.add(statistic);
        if (ProfileData* profile = GameController::currentProfile()) hasher.add(profile->score());
        hasher.add(game->totalTime);
        hasher.add(game->nextPowerUpTime);
        hasher.add(game->levelProgress);
    }
    const DepthManager& depthPass = game ? game->depthManager : host.depthManager;
    for (const TrackObject* object : depthPass.objects) {
        hasher.add(object->depth);
        hasher.add(object->trackPos);
    }
    for (int statistic : {Qel::STAT_RENDERABLES_CONSIDERED, Qel::STAT_RENDERABLES_DRAWN, Qel::STAT_VERTICES})
        hasher.add(engine->frameStats[statistic]);
    return hasher.h;
}

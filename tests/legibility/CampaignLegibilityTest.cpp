// Every text the campaign draws reads, in each of the five languages: the automatic player plays
// the whole campaign from the map of a new game (every level, with the tutorial on: its messages,
// tips and hints, the pop-ups of streaks, bonuses, awards and extra lives, the line that tells that
// Space cycles the launcher spots, the tallies, the messages of new towns and the closing story),
// and then loses the last level with its last life (the missed train and game over), on the
// OpenGL device under Xvfb with the generated data archives. The clock is stepped by the engine's
// longest step, a twentieth of a second (as on a slow computer: the game, its texts and their
// times are the same at any frame rate), and every level is seeded when it starts. Every second
// frame the lines drawn are traced; each distinct text (its digits aside: a score is one text) is
// read at its first showing and at two later frames at least a second apart, with the frame's other
// texts: its glyphs must stand out from what lies right around them (4.5:1, 3:1 for large text).
// Every level must be won within three attempts.
//
// The play does not depend on the language, so the campaign is played once, in the first language,
// cut into stretches that each start from a state made afresh (a new map with the player's progress
// and, after a level, its result; the generator seeded): every other language plays again only the
// stretches that hold frames to read, up to the last of them, and reads the same frames, which must
// show the same game. The frames between are drawn with the drawing left out (the game's visibility
// still comes from drawing them), and the pointer, which the player moves away, is left out of the
// frames read.
//
// The frames with a text under its contrast are written as PNG contact sheets to the build folder
// (legibility/campaign-<language>.png, the first of each text also alone), and every reading to
// legibility/campaign-<language>.txt; with VESK_SCREENSHOT_DIR set, every frame read goes there.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Qel.h"
#include "engine/Random.h"
#include "engine/Utilities.h"
#include "language/Language.h"
#include "game/AutoPilot.h"
#include "game/GameController.h"
#include "game/GameGlobal.h"
#include "game/WorldManager.h"
#include "media/PointerDispatcher.h"
#include "media/QelAudio.h"
#include "media/QelInput.h"
#include "menus/ArchiveScreenFixture.h"
#include "platform/InputFocus.h"
#include "platform/KeyboardDevice.h"
#include "support/ContactSheet.h"
#include "support/DrawSkippingDevice.h"
#include "support/LegibilityCheck.h"
#include "support/ScopedEnvironment.h"
#include "ui/AppText.h"
#include "ui/ContextIntro.h"
#include "ui/ContextMenuBackground.h"
#include "ui/ProfileData.h"
#include "ui/ProfileManager.h"

#ifndef VESK_LEGIBILITY_DIR
#define VESK_LEGIBILITY_DIR "legibility"
#endif

namespace {

// Frames between two traced frames (a tenth of a second).
constexpr int kTraceEvery = 2;
// Readings of a text after its first, and the frames at least between two readings of it (a second).
constexpr int kLaterReadings = 2;
constexpr int kReadingGap = 20;
// The generator's seed for a level's first attempt (each further attempt adds one), and for the
// map before it.
constexpr uint32_t kLevelSeed = 0x5EED1234u;
constexpr uint32_t kMapSeed = 0x0C0FFEE0u;
constexpr int kAttempts = 3;
// A stretch longer than this many frames (twelve minutes) is a player that no longer gets anywhere.
constexpr int kSegmentFrameLimit = 20 * 60 * 12;

// A text as the sweep tells texts apart: its digits aside (a score, a percentage, a level's number).
WString textKind(WStringView text) {
    WString kind;
    for (char16_t c : text) {
        const bool digit = c >= u'0' && c <= u'9';
        if (digit && !kind.empty() && kind.back() == u'#') continue;
        kind += digit ? u'#' : c;
    }
    return kind;
}

// Whether a traced line is one the check reads: arrived (not in the middle of a fade) and made of
// words.
bool readable(const TracedText& t) {
    if ((t.colour >> 24) < 0xE0 && !t.bInactive) return false;
    if (std::all_of(t.text.begin(), t.text.end(), [](char16_t c) { return c <= u' '; })) return false;
    return !(t.text.size() == 1 && (t.text[0] == u'|' || t.text[0] == u'-'));
}

// Where a stretch of the campaign starts: a level from the map before it (up to the moment the
// level is done), or the map after a level, with the level's result (its messages, game over or the
// closing story, up to the moment the player starts the next level).
enum class Stretch { LEVEL, AFTER_LEVEL };

// The state a stretch starts from.
struct SegmentStart {
    Stretch kind = Stretch::LEVEL;
    ProfileData profile;
    HIGHSCOREENTRY highScores[10];
    int lastHighScoreRow = -1;
    // Levels started so far, by level (each start is an attempt; its count picks the seed).
    std::map<int, int> attempts;
    // After a level: what the map heard of it.
    int result = WorldManager::RESULT_NONE;
    bool bNewStage = false;
    bool bGameCompleted = false;
    // The player leaves the level alone (a level lost on purpose).
    bool bIdle = false;
};

// A frame read: where in its stretch, why, and what the game was there.
struct Reading {
    int frame = 0;
    uint64_t signature = 0;
    std::string why;
};

struct Segment {
    SegmentStart start;
    std::string name;
    std::vector<Reading> readings;
};

class CampaignLegibilityTest : public ArchiveScreenFixture<GameGlobal> {
protected:
    void SetUp() override {
        platform::setInputFocusOverride(1);
        platform::KeyboardDevice::clearKeys();
        // No sound: it plays no part in what is drawn, and the game runs the same without it.
        environment.set("SDL_AUDIODRIVER", "none");
        ArchiveScreenFixture::SetUp();
        if (!application) return;
        ASSERT_TRUE(presentAt(1280));
        rules.pixelsPerUnit = float(graphics->viewport.right - graphics->viewport.left) / float(graphics->layoutWidth);
        if (engine->pQelInput->keyboardDevice) engine->pQelInput->keyboardDevice->acquire();
        ASSERT_TRUE(engine->pQelAudio && engine->pQelAudio->bNoAudio);
        application->profileManager.addProfile(u"Ann");
        application->gameConfiguration.detailLevel = 1;
        application->gameConfiguration.bTutorial = 1;
        skipper = new DrawSkippingDevice(graphics->dxDevice);
        graphics->dxDevice = skipper;
        skipper->bSkipping = true;
        mkdir(VESK_LEGIBILITY_DIR, 0755);
    }
    void TearDown() override {
        if (skipper) {
            graphics->dxDevice = skipper->inner;
            skipper->Release();
            skipper = nullptr;
        }
        ArchiveScreenFixture::TearDown();
        platform::KeyboardDevice::clearKeys();
        platform::setInputFocusOverride(-1);
    }

    ProfileData& profile() { return application->profileManager.current(); }

    ScopedEnvironment environment;

    // The screens as a stretch finds them: only a new map with the player's progress (and, after a
    // level, what it heard of the level) and the high scores of the start, the menus' backdrop and
    // snow made afresh, a new automatic player, the generator seeded.
    void begin(const SegmentStart& start) {
        clearStack();
        profile() = start.profile;
        profile().bHasSavedGame = 0;
        std::copy(std::begin(start.highScores), std::end(start.highScores), std::begin(application->gameConfiguration.highScores));
        application->lastHighScoreRow = start.lastHighScoreRow;
        static_cast<ContextIntro*>(application->pContextIntro)->jumpTo(0.0f);
        delete application->pContextMenuBackground;
        application->pContextMenuBackground = new ContextMenuBackground();
        pilot = std::make_unique<AutoPilot>();
        attempts = start.attempts;
        controller = nullptr;
        engine->pQelInput->pointer = Vector3(1.0f, 1.0f, 0.0f);
        randomSeed = kMapSeed;
        auto* map = new WorldManager();
        map->lastResult = start.result;
        map->bNewStage = start.bNewStage;
        map->bGameCompleted = start.bGameCompleted;
        stack->pushContext(map);
    }
    SegmentStart snapshot(Stretch kind) const {
        SegmentStart s;
        s.kind = kind;
        s.profile = application->profileManager.current();
        std::copy(std::begin(application->gameConfiguration.highScores), std::end(application->gameConfiguration.highScores),
                  std::begin(s.highScores));
        s.lastHighScoreRow = application->lastHighScoreRow;
        s.attempts = attempts;
        if (const WorldManager* map = WorldManager::current(); map && kind == Stretch::AFTER_LEVEL) {
            s.result = map->lastResult;
            s.bNewStage = map->bNewStage;
            s.bGameCompleted = map->bGameCompleted;
        }
        return s;
    }

    // One frame as the program runs it: the automatic player looks and acts (not while a story is
    // told, which it would skip, nor in a level it leaves alone), the input is read, the screens
    // tick and are drawn with the drawing left out; the lines drawn are traced when asked.
    void step(bool bIdle, TextTrace* trace) {
        engine->frameTimer.previousFrameTime = 0.0;
        engine->frameTimer.frameTime = engine->maxFrameDelta;
        ++engine->frameCount;
        for (int& s : engine->frameStats) s = 0;
        Context* top = stack->getTopContext();
        const bool story = top && top->bAnyKeyCloses && top->timeLimit > 0.0;
        const bool leftAlone = bIdle && dynamic_cast<GameController*>(top);
        if (!story && !leftAlone) pilot->step();
        engine->pQelInput->poll();
        stack->tick(0, 0);
        if (engine->pPointerDispatcher) engine->pPointerDispatcher->update(stack);
        TextTrace* before = TextTrace::active;
        if (trace) {
            trace->clear();
            TextTrace::active = trace;
        }
        drawFrame();
        TextTrace::active = before;
    }
    void drawFrame() {
        IDirect3DDevice9* d = graphics->dxDevice;
        d->BeginScene();
        graphics->resetViewport();
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        stack->draw();
        d->EndScene();
    }

    // What the game is at a frame, for telling that another language plays the same game.
    uint64_t signature() const {
        uint64_t h = 0xCBF29CE484222325ull;
        auto add = [&h](uint64_t v) { h = (h ^ v) * 0x100000001B3ull; };
        add(randomSeed);
        const ProfileData& p = application->profileManager.current();
        for (int c = 0; c < ProfileData::COUNTERCOUNT; ++c) add(uint64_t(uint32_t(p.counter(ProfileData::Counter(c)))));
        if (const Context* top = stack->getTopContext()) add(std::hash<std::string>()(typeid(*top).name()));
        if (const GameController* g = GameController::current())
            for (int v : {g->state, g->stats_shotsFired, g->stats_correctPlacements, g->stats_incorrectPlacements, g->carsCompleted,
                          int(g->getGameTime() * 1000.0 + 0.5)})
                add(uint64_t(uint32_t(v)));
        return h;
    }

    // Reads the frame as it stands (drawn three times, with the pointer, which the player moves
    // away, left out); its faults are collected under the stretch's name.
    void read(const Segment& segment, int frame, const std::string& why) {
        const auto started = std::chrono::steady_clock::now();
        Context* top = stack->getTopContext();
        const bool pointer = top && top->bShowPointer;
        if (top) top->bShowPointer = false;
        skipper->bSkipping = false;
        const TracedFrame f = traceFrame(graphics, [&] { drawFrame(); });
        skipper->bSkipping = true;
        if (top) top->bShowPointer = pointer;
        const LegibilityReport report = checkLegibility(f.trace, f.frame(), rules);
        ++framesRead;
        const std::string where = segment.name + " frame " + std::to_string(frame);
        std::vector<PixelBox> marked;
        for (const LegibilityFault& fault : report.faults) {
            if (fault.kind != LegibilityFault::CONTRAST) continue;
            faults.push_back(fault.describe(where, language));
            marked.push_back(fault.box);
        }
        for (const TextReading& r : report.readings) {
            char line[64];
            std::snprintf(line, sizeof line, "%.2f:1 (needs %.1f) ", r.contrast, r.required);
            log << where << " (" << why << ") " << line << "\"" << utf8Of(r.text) << "\"\n";
            if (r.inkPixels && r.required > 0 && r.contrast / r.required < worst) {
                worst = r.contrast / r.required;
                worstText = where + " \"" + utf8Of(r.text) + "\" " + line;
            }
        }
        // The frame alone at full size: every frame read when asked for, and the first of each text
        // found wanting, to look at what failed.
        auto keep = [&](const std::string& path) {
            ContactSheet single(1, int(f.picture.width()));
            single.add(where, f.shown, f.width, f.height, f.picture, marked);
            single.write(path);
        };
        if (const char* folder = std::getenv("VESK_SCREENSHOT_DIR"); folder && *folder) {
            std::string name = language + "-" + where + ".png";
            std::replace(name.begin(), name.end(), ' ', '-');
            keep(std::string(folder) + "/" + name);
        }
        if (!marked.empty()) {
            sheet.add(where, f.shown, f.width, f.height, f.picture, marked);
            bool first = false;
            for (const LegibilityFault& fault : report.faults)
                if (fault.kind == LegibilityFault::CONTRAST) first = shownFaults.insert(textKind(fault.text)).second || first;
            if (first) keep(std::string(VESK_LEGIBILITY_DIR) + "/campaign-" + language + "-" + std::to_string(shownFaults.size()) + ".png");
        }
        readSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }

    // The texts of a traced frame that are due for a reading (first language only): a text not read
    // yet, or one first read in this stretch, read fewer than its times and long enough ago.
    std::string dueTexts(const TextTrace& trace, int segmentIndex, int campaignFrame) const {
        std::string due;
        for (const TracedText& t : trace.texts) {
            if (!readable(t)) continue;
            const WString kind = textKind(t.text);
            const auto it = schedule.find(kind);
            if (it != schedule.end() && !it->second.dueAgain(segmentIndex, campaignFrame)) continue;
            if (due.find("\"" + utf8Of(kind) + "\"") != std::string::npos) continue;
            if (!due.empty()) due += ", ";
            due += "\"" + utf8Of(kind) + "\"";
        }
        return due;
    }
    void noteRead(const TextTrace& trace, int segmentIndex, int campaignFrame) {
        for (const TracedText& t : trace.texts) {
            if (!readable(t)) continue;
            Schedule& s = schedule[textKind(t.text)];
            if (s.readings == 0) s.firstSegment = segmentIndex;
            else if (!s.dueAgain(segmentIndex, campaignFrame)) continue;
            ++s.readings;
            s.lastFrame = campaignFrame;
        }
    }

    // Plays a stretch from its start. Played first (no readings yet), it finds the frames to read and
    // ends where the next stretch starts, which it answers; played again, it reads the same frames
    // and ends after the last of them.
    SegmentStart play(Segment& segment, int segmentIndex, bool bFirst) {
        begin(segment.start);
        const int lastFrame = bFirst ? kSegmentFrameLimit : (segment.readings.empty() ? -1 : segment.readings.back().frame);
        size_t next = 0;
        TextTrace trace;
        for (int frame = 0; frame <= lastFrame; ++frame) {
            const bool traced = frame % kTraceEvery == 0;
            const auto stepped = std::chrono::steady_clock::now();
            step(segment.start.bIdle, traced ? &trace : nullptr);
            stepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - stepped).count();
            // A level starts: seeded for its attempt. After a level, the next level's start is the
            // next stretch.
            auto* current = static_cast<GameController*>(application->pGameController);
            if (current && current != controller) {
                if (segment.start.kind == Stretch::AFTER_LEVEL) return snapshot(Stretch::LEVEL);
                controller = current;
                const int level = profile().level();
                randomSeed = kLevelSeed + uint32_t(attempts[level]++);
                if (bFirst) segment.name = "level " + std::to_string(level) + " attempt " + std::to_string(attempts[level]);
                if (bFirst && attempts[level] > kAttempts && !segment.start.bIdle) {
                    ADD_FAILURE() << "level " << level << " not won in " << kAttempts << " attempts";
                    return snapshot(Stretch::LEVEL);
                }
            }
            if (bFirst) {
                ++campaignFrame;
                if (traced) {
                    const std::string due = dueTexts(trace, segmentIndex, campaignFrame);
                    if (!due.empty()) {
                        segment.readings.push_back({frame, signature(), due});
                        noteRead(trace, segmentIndex, campaignFrame);
                        read(segment, frame, due);
                    }
                }
            } else if (next < segment.readings.size() && segment.readings[next].frame == frame) {
                const Reading& r = segment.readings[next++];
                if (signature() != r.signature)
                    faults.push_back(segment.name + " frame " + std::to_string(frame) + " [" + language +
                                     "]: not the game the first language played there");
                read(segment, frame, r.why);
            }
            // The level is done: what follows is the next stretch.
            if (controller && controller->state == GameController::STATE_DONE) return snapshot(Stretch::AFTER_LEVEL);
        }
        if (bFirst) ADD_FAILURE() << segment.name << ": still going after " << kSegmentFrameLimit << " frames";
        return snapshot(segment.start.kind);
    }

    void startLanguage() {
        language = wideToUtf8(AppText::text(u"LANGUAGEISOCODE"));
        log.close();
        log.open(std::string(VESK_LEGIBILITY_DIR) + "/campaign-" + language + ".txt");
        sheet = ContactSheet();
        shownFaults.clear();
        worst = 1e9;
        worstText.clear();
        framesRead = 0;
    }
    void finishLanguage() {
        std::printf("[%s] %d frames read; worst contrast %s\n", language.c_str(), framesRead, worstText.c_str());
        std::fflush(stdout);
        if (!sheet.empty()) sheet.write(std::string(VESK_LEGIBILITY_DIR) + "/campaign-" + language + ".png");
    }

    struct Schedule {
        int readings = 0;
        int lastFrame = -1;
        int firstSegment = -1;
        bool dueAgain(int segmentIndex, int campaignFrame) const {
            return segmentIndex == firstSegment && readings <= kLaterReadings && campaignFrame - lastFrame >= kReadingGap;
        }
    };
    // Seconds spent playing and reading.
    double stepSeconds = 0.0, readSeconds = 0.0;
    std::map<WString, Schedule> schedule;
    std::unique_ptr<AutoPilot> pilot;
    DrawSkippingDevice* skipper = nullptr;
    GameController* controller = nullptr;
    std::map<int, int> attempts;
    int campaignFrame = 0;
    LegibilityRules rules;
    std::string language;
    std::vector<std::string> faults;
    std::ofstream log;
    ContactSheet sheet;
    std::set<WString> shownFaults;
    double worst = 1e9;
    std::string worstText;
    int framesRead = 0;
};

TEST_F(CampaignLegibilityTest, EveryTextTheCampaignDrawsReadsInEveryLanguage) {
    const auto started = std::chrono::steady_clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
    startLanguage();
    // A new game from the first level to the end of the campaign; then the last level played again
    // with the campaign's score and one life left, and lost.
    profile().resetGame();
    SegmentStart start = snapshot(Stretch::LEVEL);
    std::vector<Segment> segments;
    bool completed = false;
    while (segments.size() < 1000) {
        Segment segment{start, "", {}};
        if (start.kind == Stretch::AFTER_LEVEL) segment.name = segments.back().name + ", after";
        start = play(segment, int(segments.size()), true);
        segments.push_back(segment);
        std::printf("%s: %zu frames read, %.1f s\n", segment.name.c_str(), segment.readings.size(), seconds());
        if (HasFailure()) return;
        // After the level lost on purpose and its game over, the campaign has been told.
        if (segments.size() >= 2 && segments[segments.size() - 2].start.bIdle) break;
        if (segment.start.bGameCompleted) completed = true;
        if (completed && start.kind == Stretch::LEVEL && !segment.start.bIdle) {
            start.profile = segment.start.profile;
            start.profile.lives() = 1;
            start.bIdle = true;
        }
    }
    ASSERT_TRUE(completed) << "the campaign did not come to its end";
    finishLanguage();
    // The other languages read the same frames of the same game.
    for (int other = 1; other < LANGUAGE_COUNT; ++other) {
        engine->pLanguage->setLanguage(other);
        startLanguage();
        for (size_t k = 0; k < segments.size(); ++k)
            if (!segments[k].readings.empty()) play(segments[k], int(k), false);
        finishLanguage();
    }
    engine->pLanguage->setLanguage(0);
    std::printf("%.1f s: %.1f s playing, %.1f s reading\n", seconds(), stepSeconds, readSeconds);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

}  // namespace

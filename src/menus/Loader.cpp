/*
 * Loads the application's resources one numbered step at a time behind a loading screen. The
 * constructor takes the step count from loadStuff(true), and each tick then runs performStep for
 * the following steps until the frame's time budget is spent, updating the progress bar as it
 * goes. The tables in the anonymous namespace hold contiguous step ranges of textures, sounds,
 * music and fonts, so their sizes and first-step constants must match the ranges in performStep.
 * Every resource goes through registerResource, and textures also name each of their skins. The
 * static initializer bStartsTheApplication installs startLoading as Global::startLoader.
 */
#include "menus/Loader.h"

#include "ui/AnimatedQuad.h"
#include "ui/ContextManager.h"
#include "ui/Global.h"
#include "ui/ProgressBar.h"
#include "engine/DataBlock.h"
#include "engine/ErrorManager.h"
#include "engine/FileManager.h"
#include "engine/Logger.h"
#include "engine/Qel.h"
#include "engine/ResourceManager.h"
#include "engine/TimeKeeper.h"
#include "language/Language.h"
#include "media/FontQuad.h"
#include "media/QelAudio.h"
#include "media/QelGraphics.h"
#include "media/Quad.h"
#include "media/Skin.h"
#include "media/Sound.h"
#include "media/SoundStream.h"
#include "media/Texture.h"
#include "menus/ContextLanguageSelect.h"

namespace {

// One texture step. anchorSkin picks the skin whose anchor is set to anchorCode; loadTexture skips
// the anchor when anchorSkin is negative or not below the texture's skin count.
struct TextureStep {
    const char16_t* file;
    const char16_t* name;
    int anchorSkin;  // -1: no anchor
    int anchorCode;
};

// Steps 12 to 54, in order.
const TextureStep kTextures[] = {
    {u"gfx/gui/game/menu.tga", u"menu", -1, 0},
    {u"gfx/gui/game/menuint.tga", u"menuInt", -1, 0},
    {u"gfx/gui/game/menubool.tga", u"menuBool", -1, 0},
    {u"gfx/gui/game/speechbubble.tga", u"speechBubble", -1, 0},
    {u"gfx/gui/game/speechbubble-nobear.tga", u"speechBubble-noBear", -1, 0},
    {u"gfx/gui/game/speechArrow.tga", u"speechArrow", 1, 2},
    {u"gfx/gui/game/editbox.tga", u"gui-game-editbox", -1, 0},
    {u"gfx/gui/game/button.tga", u"gui-game-button", -1, 0},
    {u"gfx/gui/game/button-speech.tga", u"gui-game-button-speech", -1, 0},
    {u"gfx/gui/game/square.tga", u"gui-game-square", -1, 0},
    {u"gfx/gui/game/hud.tga", u"gui-game-hud", -1, 0},
    {u"xmas-edition/gfx/logo.tga", u"logo", -1, 0},
    {u"xmas-edition/gfx/logo-holiday.tga", u"logoHoliday", -1, 0},
    {u"xmas-edition/gfx/intro.jpg", u"intro", 0, 2},
    {u"xmas-edition/gfx/intro-bear.tga", u"intro-bear", -1, 0},
    {u"gfx/gui/game/HUDbar.tga", u"HUDbar", 0, 8},
    {u"gfx/gui/game/HUDicons.tga", u"HUDicons", -1, 0},
    {u"gfx/gui/game/HUDprogress.tga", u"HUDprogress", -1, 0},
    {u"gfx/gui/game/dashedline.tga", u"ladder", -1, 0},
    {u"gfx/car.tga", u"car", -1, 0},
    {u"gfx/placementicons.tga", u"placementIcons", -1, 0},
    {u"xmas-edition/gfx/dock.tga", u"dock", -1, 0},
    {u"xmas-edition/gfx/cargo.tga", u"cargo", -1, 0},
    {u"gfx/fireball.tga", u"fireball", -1, 0},
    {u"gfx/wildcard.tga", u"wildcard", -1, 0},
    {u"gfx/beam.tga", u"beam", 0, 4},
    {u"gfx/launcher.tga", u"launcher", -1, 0},
    {u"gfx/chain.tga", u"chain", -1, 0},
    {u"gfx/bowstring.tga", u"bowstring", -1, 0},
    {u"gfx/bonus.tga", u"bonus", -1, 0},
    {u"gfx/flare.tga", u"flare", -1, 0},
    {u"gfx/smoke.tga", u"smoke", -1, 0},
    {u"gfx/circle.tga", u"circle", -1, 0},
    {u"xmas-edition/gfx/worldmap.jpg", u"worldMap", -1, 0},
    {u"gfx/worldmapmarkers2.tga", u"worldMapMarkers", 0, 2},
    {u"xmas-edition/gfx/bear.tga", u"bear", -1, 0},
    {u"gfx/bearHand.tga", u"bearHand", -1, 0},
    {u"gfx/award-star.tga", u"awardStar", -1, 0},
    {u"gfx/award-ribbon.tga", u"awardRibbon", -1, 0},
    {u"xmas-edition/gfx/howtoplay.tga", u"howToPlay", -1, 0},
    {u"gfx/star.tga", u"heart", -1, 0},
    {u"xmas-edition/gfx/snowflake.tga", u"snowFlake", -1, 0},
    {u"gfx/gui/game/hud-touchscreen.tga", u"hud-touchscreen", -1, 0},
};
// The 43 entries fill steps 12 to 54. performStep repeats the literal 43, so adding a texture
// means changing that literal and the static_assert, and shifting every later step number,
// including 55 and kFirstSoundStep.
constexpr int kFirstTextureStep = 12;
static_assert(std::size(kTextures) == 43);

// Copied straight onto a Sound by loadSound: flags and maxPlaybacks go to the constructor,
// interval to minPlayInterval, and the pitch pair to randomPitchLow and randomPitchHigh.
struct SoundStep {
    const char16_t* file;
    const char16_t* name;
    int flags;
    int maxPlaybacks;
    double interval;
    float pitchLow, pitchHigh;
};

// Steps 56 to 89, in order.
const SoundStep kSounds[] = {
    {u"sfx/clickXP.ogg", u"mouseClick", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/pop.ogg", u"pop", 0, 3, 0.025, 0.0f, 0.5f},
    {u"sfx/typewriter.ogg", u"typewriter", 0, 3, 0.025, 0.0f, 0.5f},
    {u"sfx/bow.ogg", u"bowSound", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/coupling.ogg", u"segmentImpact", 0, 2, 0.0, 0.0f, 0.1f},
    {u"sfx/trainBell-short.ogg", u"trainBell", 0, 4, 0.0, 0.0f, 0.0f},
    {u"sfx/tootLong.ogg", u"toot", 0, 2, 0.25, 0.0f, 0.0f},
    {u"sfx/tootShortx2.ogg", u"toot2", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/chugcontinuous2.ogg", u"engineChug", 1, 3, 0.25, 0.0f, 0.0f},
    {u"sfx/stardust.ogg", u"stardust", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/boom.ogg", u"boom", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/chainclick.ogg", u"chainClick", 0, 4, 0.0, 0.0f, 0.0f},
    {u"sfx/guitar1.ogg", u"fireballSound", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/clock-tick.ogg", u"tick", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/vibe.ogg", u"vibe", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/fireworkbang-short.ogg", u"fireworkBangShort", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/fireworkbang.ogg", u"fireworkBang", 0, 2, 0.0, 0.0f, 0.5f},
    {u"sfx/airbrake.ogg", u"steam", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/railsqueak.ogg", u"railSqueak", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/depart.ogg", u"whistle", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/guitar2.ogg", u"guitar", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/bell.ogg", u"bell", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/bellsmall.ogg", u"bellSmall", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/clocktick.slow.ogg", u"trainSlow", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/jingleX3part.ogg", u"streak", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/jingle03.ogg", u"extraLife", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/jinglelose.ogg", u"loseRound", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/jinglewin.ogg", u"winRound", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/jingle06.ogg", u"wrong", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/fireball.ogg", u"fireballLaunch", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/hclap60.ogg", u"handClap", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/applause-1.ogg", u"applause1", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/applause-2.ogg", u"applause2", 0, 2, 0.0, 0.0f, 0.0f},
    {u"sfx/applause-3.ogg", u"applause3", 0, 2, 0.0, 0.0f, 0.0f},
};
// 56 plus 34 entries ends at 89, so step 90 follows directly. The static_assert ties the table to
// the literal 34 in performStep.
constexpr int kFirstSoundStep = 56;
static_assert(std::size(kSounds) == 34);

// Steps 5 to 9: the game music ("musicGame4" is a second stream of the third tune).
const char16_t* const kMusic[][2] = {
    {u"xmas-edition/sfx/music/game1.ogg", u"musicGame1"},
    {u"xmas-edition/sfx/music/game2.ogg", u"musicGame2"},
    {u"xmas-edition/sfx/music/game3.ogg", u"musicGame3"},
    {u"xmas-edition/sfx/music/game3.ogg", u"musicGame4"},
    {u"sfx/music/hurry.ogg", u"musicHurry"},
};

// The level pictures pulled into the archive being built (step 55).
struct FontStep {
    // Glyph pages are named texturePrefix followed by a number (for example "fontSmallTex1").
    // folder names both the file stem and the folder under gfx/font/<code page>/, and name is the
    // finished FontQuad's resource name.
    const char16_t* texturePrefix;
    const char16_t* folder;
    const char16_t* name;
    int spaceWidth;
    int letterSpacing;
    int accentUpper;
    int accentLower;
    bool bWhiteCacheBackground;  // handed to the font cache
    bool bFontCache;             // whether the font may be drawn through the engine's font cache
};

// Steps 92 to 96 (pages) and 97 to 101 (fonts), in order.
const FontStep kFonts[] = {
    {u"fontTinyTex", u"font-tiny", u"fontTiny", 3, 1, 0, 0, true, true},
    {u"fontSmallTex", u"font-small", u"fontSmall", 3, 0, 4, 7, true, true},
    {u"fontMediumTex", u"font-medium", u"fontMedium", 6, 0, 2, 5, true, true},
    {u"fontMediumOutlineTex", u"font-mediumoutline", u"fontMediumOutline", 6, -1, 4, 7, false, true},
    {u"fontLargeTex", u"font-largeoutline", u"fontLarge", 16, -2, 6, 13, false, false},
};

// Both return null without qel; registerTexture and makeBendingHand call resources() without a
// test, so they need qel set.
FileManager* files() { return qel ? qel->pFileManager : nullptr; }
ResourceManager* resources() { return qel ? qel->pResourceManager : nullptr; }

// Uses the find(false, ...) form, the one this file tests for null, as an existence check.
bool resourceExists(WStringView name) { return resources() && resources()->find(false, name) != nullptr; }

// registerTexture names the texture and each of its skins before the anchor is set on one skin.
void loadTexture(const TextureStep& t) {
    auto* texture = new Texture(0, t.file);
    Loader::registerTexture(t.name, texture);
    if (t.anchorSkin >= 0 && t.anchorSkin < static_cast<int>(texture->skins.size()))
        texture->skins[t.anchorSkin]->setAnchor(t.anchorCode);
}

// A glyph page: registered in the normal pass; in the pack pass only read, so that the archive
// being built takes it along.
void loadFontPage(bool bPackPass, int flags, const WString& file, const WString& name) {
    if (bPackPass) delete new Texture(0, file);
    else Loader::registerResource(new Texture(flags, file), name);
}

// "bearHand:bend": the hand's first picture as a vertical strip of 16 segments that can curl,
// anchored at the middle of its left edge, kept as the next skin of "bearHand".
void makeBendingHand() {
    // "bearHand:0" exists only because registerTexture named the skins when the bearHand step
    // loaded the texture, so this must run after that step. The new skin is pushed after that
    // naming, so it gets no numbered name, only "bearHand:bend".
    auto* texture = static_cast<Texture*>(resources()->find(true, u"bearHand"));
    auto* hand = new AnimatedQuad();
    hand->bVertical = true;
    hand->addFrame(static_cast<Quad*>(resources()->find(true, u"bearHand:0")));
    hand->setSegments(16);
    hand->rebuildVertices();
    hand->setAnchor(4);
    texture->skins.push_back(hand);
    resources()->addResource(hand, u"bearHand:bend");
}

void loadMusic(const char16_t* file, const char16_t* name) { Loader::registerResource(new SoundStream(1, file), name); }

void loadSound(const SoundStep& s) {
    auto* sound = new Sound(s.flags, s.maxPlaybacks, s.file);
    sound->minPlayInterval = s.interval;
    sound->randomPitchLow = s.pitchLow;
    sound->randomPitchHigh = s.pitchHigh;
    Loader::registerResource(sound, s.name);
}

}  // namespace

// The progress bar appears only if "gui-game-progressBar" is already registered; startLoading
// registers it before constructing the loader. loadStuff(true) returns the count without running
// any step.
Loader::Loader() {
    qelLog(u"Loader::Loader", u"Loading resources...");
    bDeleteWhenDone = true;
    bEscapeCloses = false;
    bShowPointer = false;
    bHideFrameRate = true;
    clearColor = 0xFF000000u;
    if (auto* texture = static_cast<Texture*>(resources() ? resources()->find(false, u"gui-game-progressBar") : nullptr)) {
        progressBar = new ProgressBar(texture, 0, 1);
        if (qel->bEnableDelayedLoad) progressBar->bHidden = true;
        addChild(progressBar);
    }
    stepCount = loadStuff(true);
}

Loader::~Loader() = default;

// The budget is measured from the clock at the start of the tick; without a clock, steps run until
// one yields or the last is done.
void Loader::tickContents(double total, double dt) {
    QelBase::update(totalTime, deltaTime);
    TimeKeeper* clock = qel ? qel->pTimeKeeper : nullptr;
    const double start = clock ? clock->getTime() : 0.0;
    // Loading ends with the last step: the frame is not spent waiting for a budget that has
    // nothing left to pay for.
    while (currentStep < stepCount && (!clock || clock->getTime() < start + FRAME_BUDGET)) {
        // The bar shows finished steps over the total; for example, step 51 of 102 steps gives
        // 0.5.
        const int step = loadStuff(false);
        if (progressBar) progressBar->setFraction(static_cast<float>(step) / static_cast<float>(stepCount));
        // Set by step 3 (and by the check below). It ends the frame after that step even when
        // budget remains.
        if (bYieldFrame) {
            bYieldFrame = false;
            return;
        }
        ContextManager* stack = game ? game->pContextManager : nullptr;
        // A step that pushed another screen, such as the language selection, ends the frame at
        // once. The flag set here then ends the next frame after its first step.
        if (stack && stack->getTopContext() != this) {
            bYieldFrame = true;
            return;
        }
    }
}

// currentStep advances before performStep, so a step that yields or pushes a screen is not run
// again. Once currentStep reaches STEP_COUNT, calls return STEP_COUNT without running anything.
int Loader::loadStuff(bool bCountOnly) {
    if (bCountOnly) return STEP_COUNT;
    if (currentStep >= STEP_COUNT) return STEP_COUNT;
    const int step = currentStep + 1;
    currentStep = step;
    performStep(step);
    return step;
}

// No branch handles step 1. Step 102 is the last one that acts: it sets bDone.
void Loader::performStep(int step) {
    Global* g = game;
    if (step == 2) {
        loadMusic(u"xmas-edition/sfx/music/theme.ogg", u"musicMenu");
    } else if (step == 3) {
        // Copies the graphics' full-screen state into the configuration and applies the audio
        // settings, then yields so that the frame ends here.
        if (g && qel && qel->pQelGraphics) g->gameConfiguration.bFullScreen = qel->pQelGraphics->bFullScreen ? 1 : 0;
        if (g) g->applyAudioSettings(-1, -1);
        bYieldFrame = true;
    } else if (step == 4) {
        // Needs "musicMenu" from step 2; the lookup result is used without a test.
        if (qel && qel->pQelAudio) qel->pQelAudio->setMusic(static_cast<SoundStream*>(resources()->find(true, u"musicMenu")));
    } else if (step >= 5 && step <= 9) {
        // step - 5 indexes kMusic; step 8, for example, loads game3.ogg a second time as
        // "musicGame4".
        loadMusic(kMusic[step - 5][0], kMusic[step - 5][1]);
    } else if (step == 10) {
        loadTexture({u"gfx/system/mvstudios.tga", u"mvstudios", -1, 0});
    } else if (step == 11) {
        // The flags are read with the language archive active, and the main archive is restored so
        // that later steps read from it.
        if (files()) files()->useWad(getDataArchivePath() + u".language.v2");
        loadTexture({u"gfx/system/languageflags.tga", u"languageFlags", -1, 0});
        if (files()) files()->useWad(getDataArchivePath());
    } else if (step >= kFirstTextureStep && step < kFirstTextureStep + 43) {
        const TextureStep& t = kTextures[step - kFirstTextureStep];
        loadTexture(t);
        // The bending hand is built in the same step as its texture, while "bearHand:0" is fresh.
        if (WStringView(t.name) == u"bearHand") makeBendingHand();
    } else if (step == 55) {
        // Runs only while an archive is being built and a readLevelPictures hook is set.
        if (files() && files()->bCreateWad && readLevelPictures) readLevelPictures();
    } else if (step >= kFirstSoundStep && step < kFirstSoundStep + 34) {
        loadSound(kSounds[step - kFirstSoundStep]);
    } else if (step == 90) {
        selectLanguage();
    } else if (step == 91) {
        // Applies whatever defaultLanguage holds after step 90. The code page that fontRes reads
        // in steps 92 to 96 comes from this language.
        if (qel && qel->pLanguage) qel->pLanguage->setLanguage(qel->defaultLanguage);
    } else if (step >= 92 && step <= 96) {
        const FontStep& f = kFonts[step - 92];
        // The empty code page makes fontRes use the current language's page (and all pages while
        // an archive is built). The empty root prefix puts paths under gfx/font directly.
        fontRes(false, f.texturePrefix, u"", f.folder, u"");
    } else if (step >= 97 && step <= 101) {
        // Steps 97 to 101 map to kFonts indices 0 to 4, after steps 92 to 96 have loaded their
        // pages.
        loadFont(step - 97);
    } else if (step == 102) {
        if (g) g->initPostLoader();
        bDone = true;
    }
}

namespace {

// The language screen and its two helpers: the hooks when set, else the menus' own.
int detectLanguage() {
    // Both helpers prefer the Loader's hook when it is set and otherwise fall back to
    // ContextLanguageSelect.
    if (Loader::autodetectLanguage) return Loader::autodetectLanguage();
    return ContextLanguageSelect::autodetectLanguage();
}

int flagSkinIndex(const WString& isoCode) {
    if (Loader::isoCode2skinIndex) return Loader::isoCode2skinIndex(isoCode);
    return ContextLanguageSelect::isoCode2skinIndex(isoCode);
}

// The start-up before loading hands over to the loading screen.
Loader* startLoading(Global& application) {
    // Both textures are registered before the Loader exists, because its constructor looks up the
    // progress bar texture.
    Loader::registerTexture(u"gui-game-progressBar", new Texture(2, u"xmas-edition/gfx/gui/game/progressbar.tga"));
    Loader::registerTexture(u"mousePointer", new Texture(0, u"gfx/gui/game/mousepointer.tga"));
    application.pContextManager = new ContextManager();
    auto* loader = new Loader();
    application.pContextManager->pushContext(loader);
    return loader;
}

// Runs during static initialization, so Global::startLoader points at startLoading before any code
// calls it.
const bool bStartsTheApplication = [] {
    Global::startLoader = &startLoading;
    return true;
}();

Context* makeLanguageSelect() {
    if (Loader::createLanguageSelect) return Loader::createLanguageSelect();
    return new ContextLanguageSelect();
}

}  // namespace

// A singleLanguage of 0 or more fixes the language and skips everything else. Otherwise, when an
// archive is in use, each available language's archive is checked on disk and its flag index is
// asserted to be within the "languageFlags" skins. A defaultLanguage of -2 is detected; any other
// negative value pushes the selection screen, or falls back to detection when there is no context
// manager. A value of 0 or more is left as it is.
void Loader::selectLanguage() {
    const char16_t* fn = u"Loader::loadStuff";
    if (!qel) return;
    if (qel->singleLanguage >= 0) {
        qel->defaultLanguage = qel->singleLanguage;
        qelLog(fn, u"Single language mode (%d).", qel->defaultLanguage);
        return;
    }
    qelLog(fn, u"Multilanguage mode (%d).", qel->defaultLanguage);
    Language* language = qel->pLanguage;
    FileManager* fm = files();
    if (language && fm && fm->bUseWad) {
        for (int i = 0; i < LANGUAGE_COUNT; ++i) {
            if (!language->isLanguageAvailable(i)) continue;
            const WString codePage = language->texts[i][LANGUAGECODEPAGE];
            const WString isoCode = language->texts[i][LANGUAGEISOCODE];
            WString path = getDataArchivePath() + u"." + codePage;
            // The archive name grows from the data archive path, a dot and the code page, plus
            // ".hq2x" when hq2x is 2.
            if (qel->hq2x == 2) path += u".hq2x";
            fm->verifyFileDisk(path);
            const int flagIndex = flagSkinIndex(isoCode);
            auto* flags = static_cast<Texture*>(resources()->find(true, u"languageFlags"));
            if (!(static_cast<int>(flags->skins.size()) > flagIndex))
                ErrorManager::assertionFailed(fn, __FILE__, __LINE__,
                                              u"FIND_RESOURCE(Texture,TT(\"languageFlags\"))->skins.size()>"
                                              u"ContextLanguageSelect::isoCode2skinIndex(isoCode)");
        }
    }
    if (qel->defaultLanguage == -2) {
        qel->defaultLanguage = detectLanguage();
    } else if (qel->defaultLanguage < 0) {
        Context* screen = game && game->pContextManager ? makeLanguageSelect() : nullptr;
        if (screen) game->pContextManager->pushContext(screen);
        else qel->defaultLanguage = detectLanguage();
    }
}

// When the code page is empty and an archive is being built, the function first calls itself in
// the pack pass for every language's code page, then uses the current language's page. While that
// page's archive is active, it reads numbered pages and extras until one is missing, and reads the
// code point table once per page. It then restores the main archive.
void Loader::fontRes(bool bPackPass, WStringView texturePrefix, WStringView rootPrefix, WStringView fontFolder,
                     WStringView codePage) {
    FileManager* fm = files();
    Language* language = qel ? qel->pLanguage : nullptr;
    if (!fm || !language) return;
    WString page(codePage);
    if (page.empty()) {
        if (fm->bCreateWad) {
            for (int i = 0; i < LANGUAGE_COUNT; ++i) fontRes(true, texturePrefix, rootPrefix, fontFolder, language->texts[i][LANGUAGECODEPAGE]);
        }
        page = language->getText(LANGUAGECODEPAGE);
    }
    fm->useWad(getDataArchivePath() + u"." + page);

    // For example, with folder "font-small", files gfx/font/<page>/font-small-1.tga and -2.tga
    // present and -3 missing, it registers "fontSmallTex1" and "fontSmallTex2".
    for (int n = 1;; ++n) {
        const WString file = format(u"%sgfx/font/%s/%s-%d.tga", rootPrefix, page, fontFolder, n);
        if (!fm->exists(file)) break;
        loadFontPage(bPackPass, 14, file, format(u"%s%d", texturePrefix, n));
    }
    for (int n = 1;; ++n) {
        const WString file = format(u"%sgfx/font/%s/extra-%s-%d.tga", rootPrefix, page, fontFolder, n);
        if (!fm->exists(file)) break;
        loadFontPage(bPackPass, 10, file, format(u"%sExtra%d", texturePrefix, n));
    }
    // Every font of a code page shares one table, so resourceExists stops the second font from
    // registering it again.
    const WString tableName = format(u"%s.codepointLUT", page);
    if (!resourceExists(tableName)) {
        const WString file = format(u"%sgfx/font/%s/%s.codepointLUT.bin", rootPrefix, page, page);
        if (fm->exists(file)) {
            if (bPackPass) delete new DataBlock(0, file);
            else registerResource(new DataBlock(0, file), tableName);
        }
    }
    fm->useWad(getDataArchivePath());

    // If the normal pass found no first page, the function retries with code page 1252, and stops
    // fatally if 1252 itself had none.
    if (bPackPass || resourceExists(format(u"%s1", texturePrefix))) return;
    if (page == u"1252") QEL_FATAL(u"Loader::fontRes", u"Could not find any 8-bit glyphs for font '%s'", fontFolder);
    fontRes(false, texturePrefix, rootPrefix, fontFolder, u"1252");
}

// Fonts go into the game's slots by index, so the order of kFonts must match the slot order. The
// first font takes only its first page as a source; the others load every page by prefix, and
// composite characters are defined from index 2 on.
void Loader::loadFont(int index) {
    const FontStep& f = kFonts[index];
    auto* font = new FontQuad();
    if (game) {
        FontQuad** slots[] = {&game->pFontTiny, &game->pFontSmall, &game->pFontMedium, &game->pFontMediumOutline, &game->pFontLarge};
        *slots[index] = font;
    }
    font->spaceWidth = f.spaceWidth;
    font->letterSpacing = f.letterSpacing;
    font->accentLiftUpper = f.accentUpper;
    font->accentLiftLower = f.accentLower;
    font->bUseFontCache = f.bFontCache;
    font->bWhiteCacheBackground = f.bWhiteCacheBackground;
    // The text scale of this engine is 1: fonts need no scale flag, and nothing hooks in after the
    // composite characters.
    if (index == 0) {
        font->addSourceTexture(static_cast<Texture*>(resources()->find(true, u"fontTinyTex1")), 33, false);
    } else {
        font->loadFontTextures(f.texturePrefix);
        if (index >= 2) font->defineCompositeChars();
    }
    font->createFontCache();
    registerResource(font, f.name);
}

// Each part runs only when its target exists, so without a game the object is still named in the
// resource manager.
void Loader::registerResource(QelBase* object, WStringView name) {
    if (game && game->pResourceRoot) game->pResourceRoot->addChild(object);
    if (resources()) resources()->addResource(object, name);
}

// Skin i is named "name:i", for example "bearHand:0"; makeBendingHand and the anchor code depend
// on these names.
void Loader::registerTexture(WStringView name, Texture* texture) {
    registerResource(texture, name);
    for (size_t i = 0; i < texture->skins.size(); ++i) resources()->addResource(texture->skins[i], format(u"%s:%d", name, static_cast<int>(i)));
}

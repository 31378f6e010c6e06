// The whole loading run against the archives the build generates beside the program.

#include <gtest/gtest.h>

#include "ui/ContextManager.h"
#include "game/GameGlobal.h"
#include "menus/Loader.h"
#include "engine/ClassRegistry.h"
#include "runtime/Console.h"
#include "engine/EngineFixture.h"
#include "engine/FileManager.h"
#include "engine/ResourceManager.h"
#include "engine/Utilities.h"
#include "language/Language.h"
#include "media/FontQuad.h"
#include "media/Quad.h"
#include "media/Sound.h"
#include "media/Texture.h"
#include "ui/AnimatedQuad.h"
#include "runtime/QelRuntime.h"
#include "support/GeneratedData.h"

// The start(), stop(), engine and logText() used by the tests below come through this base.
class LoaderArchiveTest : public EngineTestOn<QelRuntime> {
protected:
    // Runs the loader to its end on a clock that stands still: only the yield rules end a frame.
    static void runToTheEnd(ContextManager* stack, Loader* loader) {
        // The loop stops when the loader is no longer on top of the stack, when its step reaches
        // 102, or after 20 frames, so a stuck loader cannot hang the test.
        for (int frame = 0; frame < 20 && stack->getTopContext() == loader && loader->currentStep < 102; ++frame) stack->tick(0, 0);
    }
};

TEST_F(LoaderArchiveTest, AllStepsRunAndHandOver) {
    // These tests need the generated data archive beside the program.
    VESK_REQUIRE_GENERATED(fileExists(getDataArchivePath()), wideToUtf8(getDataArchivePath()));
    start();
    engine->singleLanguage = -1;
    engine->defaultLanguage = -2;
    Loader::autodetectLanguage = [] { return 1; };
    auto* application = new GameGlobal();
    // initPreLoader returns the loader it has pushed as the top context.
    Loader* loader = application->initPreLoader();
    ContextManager* stack = application->pContextManager;
    ASSERT_EQ(stack->getTopContext(), loader);
    // The clock stands still: only the yield rules end a frame.
    stack->tick(0, 0);
    // With no time passing, the first frame ends at step 1 and the second at step 3; only the
    // yield rules decide where each frame stops.
    EXPECT_EQ(loader->currentStep, 1);
    stack->tick(0, 0);
    EXPECT_EQ(loader->currentStep, 3);
    runToTheEnd(stack, loader);
    // This log line shows the loader handed over to the application's post-loading start.
    EXPECT_NE(logText().find("Global::initPostLoader(): Global initialization complete at t="), std::string::npos);
    // Both the current and the default language end up as the 1 the stubbed autodetectLanguage
    // returns.
    EXPECT_EQ(engine->pLanguage->currentLanguage, 1);
    EXPECT_EQ(engine->defaultLanguage, 1);
    // The shared sounds and music are there under their names, owned by the resource root.
    for (const char16_t* name : {u"musicMenu", u"musicGame4", u"musicHurry", u"mouseClick", u"applause3"}) {
        QelBase* r = engine->pResourceManager->find(false, name);
        ASSERT_NE(r, nullptr) << wideToUtf8(name);
        // Every one of these shared resources is owned by the application's resource root, not by
        // the loader.
        EXPECT_EQ(r->owner, application->pResourceRoot);
    }
    // Pictures with their skins, the bending hand, the glyph pages of the code page and the fonts.
    for (const char16_t* name : {u"gui-game-progressBar:1", u"mousePointer:0", u"mvstudios", u"languageFlags", u"snowFlake:0",
                                 u"hud-touchscreen", u"fontTinyTex1", u"fontLargeTex1"})
        EXPECT_NE(engine->pResourceManager->find(false, name), nullptr) << wideToUtf8(name);
    EXPECT_NE(application->pFontTiny, nullptr);
    EXPECT_NE(application->pFontLarge, nullptr);
    // The registered font and the application's pointer are the same object.
    EXPECT_EQ(engine->pResourceManager->find(false, u"fontMediumOutline"), static_cast<QelBase*>(application->pFontMediumOutline));
    delete application;
    Loader::autodetectLanguage = nullptr;
}

// What the loader's tables give each resource: each sound's playback limit, interval, pitch range
// and loop flag, each font's metrics and cache flags, the anchored skins and the bending hand.
TEST_F(LoaderArchiveTest, ResourcesTakeTheSettingsOfTheirTables) {
    VESK_REQUIRE_GENERATED(fileExists(getDataArchivePath()), wideToUtf8(getDataArchivePath()));
    start();
    engine->singleLanguage = 0;
    auto* application = new GameGlobal();
    Loader* loader = application->initPreLoader();
    // Here only the end state matters, so the loader is run straight through.
    runToTheEnd(application->pContextManager, loader);
    ResourceManager* resources = engine->pResourceManager;

    struct SoundRow {
        const char16_t* name;
        bool bLoop;
        int maxPlaybacks;
        double interval;
        float pitchLow, pitchHigh;
    };
    const SoundRow sounds[] = {
        {u"mouseClick", false, 2, 0, 0, 0},        {u"pop", false, 3, 0.025, 0, 0.5},      {u"typewriter", false, 3, 0.025, 0, 0.5},
        {u"bowSound", false, 2, 0, 0, 0},          {u"segmentImpact", false, 2, 0, 0, 0.1}, {u"trainBell", false, 4, 0, 0, 0},
        {u"toot", false, 2, 0.25, 0, 0},           {u"toot2", false, 2, 0, 0, 0},           {u"engineChug", true, 3, 0.25, 0, 0},
        {u"stardust", false, 2, 0, 0, 0},          {u"boom", false, 2, 0, 0, 0},            {u"chainClick", false, 4, 0, 0, 0},
        {u"fireballSound", false, 2, 0, 0, 0},     {u"tick", false, 2, 0, 0, 0},            {u"vibe", false, 2, 0, 0, 0},
        {u"fireworkBangShort", false, 2, 0, 0, 0}, {u"fireworkBang", false, 2, 0, 0, 0.5},  {u"steam", false, 2, 0, 0, 0},
        {u"railSqueak", false, 2, 0, 0, 0},        {u"whistle", false, 2, 0, 0, 0},         {u"guitar", false, 2, 0, 0, 0},
        {u"bell", false, 2, 0, 0, 0},              {u"bellSmall", false, 2, 0, 0, 0},       {u"trainSlow", false, 2, 0, 0, 0},
        {u"streak", false, 2, 0, 0, 0},            {u"extraLife", false, 2, 0, 0, 0},       {u"loseRound", false, 2, 0, 0, 0},
        {u"winRound", false, 2, 0, 0, 0},          {u"wrong", false, 2, 0, 0, 0},           {u"fireballLaunch", false, 2, 0, 0, 0},
        {u"handClap", false, 2, 0, 0, 0},          {u"applause1", false, 2, 0, 0, 0},       {u"applause2", false, 2, 0, 0, 0},
        {u"applause3", false, 2, 0, 0, 0},
    };
    for (const SoundRow& row : sounds) {
        SCOPED_TRACE(wideToUtf8(row.name));
        auto* sound = dynamic_cast<Sound*>(resources->find(false, row.name));
        ASSERT_NE(sound, nullptr);
        // This test reads the loop flag from the lowest bit of bassFlags.
        EXPECT_EQ((sound->bassFlags & 1) != 0, row.bLoop);
        // The limit is read from savedMaxPlaybacks, which the table row sets.
        EXPECT_EQ(sound->savedMaxPlaybacks, row.maxPlaybacks);
        EXPECT_DOUBLE_EQ(sound->minPlayInterval, row.interval);
        EXPECT_FLOAT_EQ(sound->randomPitchLow, row.pitchLow);
        EXPECT_FLOAT_EQ(sound->randomPitchHigh, row.pitchHigh);
    }

    struct FontRow {
        const char16_t* name;
        FontQuad* font;
        int spaceWidth, letterSpacing, accentUpper, accentLower;
        bool bCacheFlag, bFontCache;
    };
    const FontRow fonts[] = {
        {u"fontTiny", application->pFontTiny, 3, 1, 0, 0, true, true},
        {u"fontSmall", application->pFontSmall, 3, 0, 4, 7, true, true},
        {u"fontMedium", application->pFontMedium, 6, 0, 2, 5, true, true},
        {u"fontMediumOutline", application->pFontMediumOutline, 6, -1, 4, 7, false, true},
        {u"fontLarge", application->pFontLarge, 16, -2, 6, 13, false, false},
    };
    for (const FontRow& row : fonts) {
        SCOPED_TRACE(wideToUtf8(row.name));
        ASSERT_NE(row.font, nullptr);
        // Each font must be both registered under its name and held by the application's pointer.
        EXPECT_EQ(resources->find(false, row.name), static_cast<QelBase*>(row.font));
        // Letter spacing can be negative: the outlined and large fonts draw their letters closer
        // together.
        EXPECT_EQ(row.font->spaceWidth, row.spaceWidth);
        EXPECT_EQ(row.font->letterSpacing, row.letterSpacing);
        EXPECT_EQ(row.font->accentLiftUpper, row.accentUpper);
        EXPECT_EQ(row.font->accentLiftLower, row.accentLower);
        EXPECT_EQ(row.font->bWhiteCacheBackground, row.bCacheFlag);
        EXPECT_EQ(row.font->bUseFontCache, row.bFontCache);
    }

    // The anchored skins: anchoring each again with its code moves nothing.
    struct AnchorRow {
        const char16_t* texture;
        size_t skin;
        int code;
    };
    const AnchorRow anchors[] = {{u"speechArrow", 1, 2}, {u"intro", 0, 2}, {u"HUDbar", 0, 8}, {u"beam", 0, 4}, {u"worldMapMarkers", 0, 2}};
    for (const AnchorRow& row : anchors) {
        SCOPED_TRACE(wideToUtf8(row.texture));
        auto* texture = dynamic_cast<Texture*>(resources->find(false, row.texture));
        ASSERT_NE(texture, nullptr);
        // Checking the skin count first keeps the index on the next line in range.
        ASSERT_GT(texture->skins.size(), row.skin);
        Skin* skin = texture->skins[row.skin];
        const Vector3 loaded = skin->originOffset;
        // Applying the same code again must leave the offset unchanged, which shows the loader
        // applied that anchor.
        skin->setAnchor(row.code);
        EXPECT_FLOAT_EQ(loaded.x, skin->originOffset.x);
        EXPECT_FLOAT_EQ(loaded.y, skin->originOffset.y);
        // A non-zero offset keeps the check from passing on a skin that no anchor moved.
        EXPECT_NE(loaded.x * loaded.x + loaded.y * loaded.y, 0.0f) << "an anchor off the centre";
    }

    // The bending hand: the first hand picture as a vertical strip of 16 segments anchored at the
    // middle of its left edge, the next skin of "bearHand".
    auto* hands = dynamic_cast<Texture*>(resources->find(false, u"bearHand"));
    auto* hand = dynamic_cast<AnimatedQuad*>(resources->find(false, u"bearHand:bend"));
    auto* first = dynamic_cast<Quad*>(resources->find(false, u"bearHand:0"));
    ASSERT_NE(hands, nullptr);
    ASSERT_NE(hand, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_GE(hands->skins.size(), 2u);
    // The bending hand is appended as the last skin of the texture.
    EXPECT_EQ(hands->skins.back(), static_cast<Skin*>(hand));
    // The skin before it stays registered under its index: with 5 skins, "bearHand:3" is skins[3].
    EXPECT_EQ(resources->find(false, format(u"bearHand:%d", int(hands->skins.size()) - 2)), static_cast<QelBase*>(hands->skins[hands->skins.size() - 2]));
    EXPECT_TRUE(hand->bVertical);
    EXPECT_EQ(hand->segments, 16);
    // The strip has 2 vertices per segment: 16 × 2 = 32.
    EXPECT_EQ(hand->vertexBuffer.vertices, 32);
    EXPECT_EQ(hand->pTexture, first->pTexture);
    EXPECT_EQ(hand->sourceRect.left, first->sourceRect.left);
    EXPECT_EQ(hand->sourceRect.top, first->sourceRect.top);
    EXPECT_EQ(hand->sourceRect.right, first->sourceRect.right);
    EXPECT_EQ(hand->sourceRect.bottom, first->sourceRect.bottom);
    // Vertical: its length runs along the picture's height.
    EXPECT_FLOAT_EQ(hand->width, first->height);
    // The origin sits half the length left of the centre at the centre's height, which is the
    // middle of the left edge.
    EXPECT_FLOAT_EQ(hand->originOffset.x, hand->center.x - hand->width / 2);
    EXPECT_FLOAT_EQ(hand->originOffset.y, hand->center.y);
    EXPECT_FLOAT_EQ(hand->bend, 0.0f);
    delete application;
}

TEST_F(LoaderArchiveTest, AFontWithoutPagesInItsCodePageFallsBackTo1252) {
    VESK_REQUIRE_GENERATED(fileExists(getDataArchivePath()), wideToUtf8(getDataArchivePath()));
    start();
    GameGlobal application;
    application.initPreLoader();
    // This loader is used for one direct call and is never pushed on the context stack.
    Loader loader;
    // The language archive exists but holds no glyph pages.
    loader.fontRes(false, u"fontSmallTex", u"", u"font-small", u"language.v2");
    EXPECT_NE(engine->pResourceManager->find(false, u"fontSmallTex1"), nullptr);
}

TEST_F(LoaderArchiveTest, AFontWithoutPagesIn1252EndsTheProgram) {
    VESK_REQUIRE_GENERATED(fileExists(getDataArchivePath()), wideToUtf8(getDataArchivePath()));
    start();
    GameGlobal application;
    application.initPreLoader();
    Loader loader;
    // With no pages in either archive the loader ends the process with code 255; EXPECT_EXIT runs
    // the call in a child process.
    EXPECT_EXIT(loader.fontRes(false, u"fontNoneTex", u"", u"font-none", u""), testing::ExitedWithCode(255), "");
    // The message is written before the exit, so the log still holds it afterward.
    EXPECT_NE(logText().find("Could not find any 8-bit glyphs for font 'font-none'"), std::string::npos);
}

TEST_F(LoaderArchiveTest, TwoClassesOfOneNameStopTheStart) {
    start();
    GameGlobal application;
    // Class IDs are assigned before the flag is forced, so initPreLoader reaches its check of
    // bBadClasses.
    ClassRegistry::get().assignClassIDs();
    // The registry lasts as long as the process: the flag is raised for this test only.
    const bool bBadBefore = ClassRegistry::get().bBadClasses;
    // The death test's child process inherits this value, and the parent restores the old one
    // straight after.
    ClassRegistry::get().bBadClasses = true;
    EXPECT_EXIT(application.initPreLoader(), testing::ExitedWithCode(255), "");
    ClassRegistry::get().bBadClasses = bBadBefore;
    const std::string log = logText();
    // The log names both the failed statement and the function that checked it.
    EXPECT_NE(log.find("Statement: !m->bBadClasses"), std::string::npos);
    EXPECT_NE(log.find("Function: Global::initPreLoader()"), std::string::npos);
}

TEST_F(LoaderArchiveTest, TheRecordSizesGoToTheConsoleUnlessDebugLocked) {
    VESK_REQUIRE_GENERATED(fileExists(getDataArchivePath()), wideToUtf8(getDataArchivePath()));
    const std::vector<std::string> expected = {
        "sizeof(bool)=1",          "sizeof(NetAddress)=",  "sizeof(sockaddr_in)=16",   "sizeof(GameConfiguration)=3120",
        "sizeof(HIGHSCOREENTRY)=288", "sizeof(ProfileData)=1848", "sizeof(ProfileManager)=18484",
    };
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        start();
        engine->bDebugLocked = locked;
        auto* application = new GameGlobal();
        // Clearing the history leaves only the lines printed by this initPreLoader.
        engine->pConsole->history.clear();
        application->initPreLoader();
        std::vector<std::string> lines;
        for (int i = 0; i < engine->pConsole->countLines(); ++i) {
            const std::string line = wideToUtf8(engine->pConsole->getLine(i));
            // Only lines starting with "sizeof(" are kept.
            if (line.starts_with("sizeof(")) lines.push_back(line);
        }
        if (locked) {
            // A debug-locked engine prints none of these lines.
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), expected.size());
            // Each line only has to start with its expected text, so the unfixed NetAddress value
            // does not matter.
            for (size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].starts_with(expected[i])) << lines[i];
            EXPECT_NE(lines[1].find_first_of("0123456789"), std::string::npos);
        }
        delete application;
        // Stopping the engine lets the next pass start a fresh one with the other lock setting.
        stop();
    }
}

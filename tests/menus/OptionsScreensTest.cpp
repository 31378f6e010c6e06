// The options menu and its five sub-screens on the real screen stack: their rows, positions and
// bound settings, the screens the buttons open, the change of language, when the settings are
// applied, the letterbox row, the video-mode list and its edge cases, and the mirrored layout.

#include <gtest/gtest.h>

#include <map>
#include <typeinfo>

#include "menus/ContextMain.h"
#include "ui/ContextManager.h"
#include "menus/MenuApplication.h"
#include "ui/MenuEntry.h"
#include "ui/MenuItemButton.h"
#include "ui/MenuItemClose.h"
#include "ui/MenuOptionAudio.h"
#include "ui/MenuTestFixture.h"
#include "ui/TextLabel.h"
#include "engine/Logger.h"
#include "runtime/Shell.h"
#include "language/Language.h"
#include "media/VideoMode.h"
#include "menus/ContextAdvancedOptions.h"
#include "menus/ContextControlsOptions.h"
#include "menus/ContextGameplayOptions.h"
#include "menus/ContextGraphicsOptions.h"
#include "menus/ContextHelp.h"
#include "menus/ContextNetworkWizard1.h"
#include "menus/ContextOptions.h"
#include "menus/ContextSoundOptions.h"
#include "menus/EnumValueItem.h"
#include "menus/ListValueItem.h"
#include "menus/MenuLevelBar.h"

namespace {

// The type of the screen on top of the stack.
const std::type_info& topType(const ContextManager& stack) {
    const Context* const top = stack.getTopContext();
    return typeid(*top);
}

// The layout is 800 by 480: the title line T = 200, the bottom-left button x = 80 - 385.
constexpr float T = 200.0f;
constexpr float BACK_X = -305.0f;

// Fixture for every test below: a fresh application owns a new screen stack, and `config` points
// at that application's settings record. Tests push screens with `open`, drive them with `tick`,
// `press` and `pressAt`, then read back the screens and the record.
struct OptionsTest : MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        pictures->addStandardPictures();
        application = new MenuApplication();
        stack = application->pContextManager = new ContextManager();
        config = &application->gameConfiguration;
        // With -1 the options menu builds its language button; the single-language test sets 0
        // instead, and the button is then absent.
        qel->singleLanguage = -1;
        // As the loader leaves them: the record's display flags are the engine's.
        config->bFullScreen = graphics->bFullScreen;
        config->bAllowLetterbox = graphics->bAllowLetterbox;
        config->bUseVSync = graphics->bUseVSync;
        config->bBilinearFilter = graphics->bBilinearFilter;
    }
    void TearDown() override {
        // The globals that single tests change are put back here: the restart flag set by the
        // language test, the right-to-left flag set by the mirror test, and the menu layout. This
        // happens before the base fixture's own teardown.
        delete application;
        bRestartQEL = false;
        qel->pLanguage->bRightToLeft = false;
        ContextMenu::fillMenuLayout(false);
        MenuTest::TearDown();
    }
    // One frame of the whole stack with a step of 0.016, so pushes, clicks and closings take
    // effect only here.
    void tick() { stack->tick(0, 0.016); }
    // The key is down for exactly one tick and up afterwards, so a screen sees a single press, not
    // a held key. Several tests tick once more after pressing before checking the stack.
    void press(int code) {
        keys({code});
        tick();
        keys({});
    }
    template <class T>
    T* open() {
        // The screen is pushed on top of whatever is already open and run for one frame, so a test
        // can read its items at once.
        auto* screen = new T();
        stack->pushContext(screen);
        tick();
        return screen;
    }
    // A press in the next frame at the world point.
    void pressAt(float x, float y) {
        // The world point is mapped into pointer coordinates through the top screen, so the same
        // layout numbers hit the mirrored rows too. The touch list is emptied after the tick so
        // the press does not repeat in the next frame.
        input()->pointer = ContextMenu::worldToPointer(stack->getTopContext(), Vector3(x, y, 0));
        addTouch(Vector3())->bPressed = true;
        tick();
        input()->touchList.deleteChildren();
    }
    std::vector<MenuNavigable*> navigation(ContextMenu* menu) {
        std::vector<MenuNavigable*> out;
        // Walks the menu's navigation list from its first link and collects each entry's item, so
        // the result is in navigation order, not in the order of the fields.
        for (BasicLink* l = menu->navigation.firstChild; l; l = l->next) out.push_back(static_cast<MenuEntry*>(l)->getItem());
        return out;
    }
    TextLabel* title(ContextMenu* menu) {
        // Returns the first child that is a TextLabel, or nullptr when none is; the tests take
        // that label as the screen's title.
        for (BasicLink* c = menu->firstChild; c; c = c->next)
            if (auto* label = dynamic_cast<TextLabel*>(static_cast<QelBase*>(c))) return label;
        return nullptr;
    }
    void useModes(std::initializer_list<std::pair<int, int>> sizes) {
        // Replaces the engine's mode list with exactly these sizes; the mode tests below expect
        // the screen to offer them in the order given.
        graphics->videoModes->deleteChildren();
        for (auto [w, h] : sizes) graphics->videoModes->addChild(new VideoMode(w, h));
    }
    // Reads the whole log file; tests count the restart message before and after closing a screen,
    // so older lines in the log do not matter.
    static std::string logText() { return readFileBytes(wideToUtf8(Logger::getLogFilePath())); }
    static size_t count(const std::string& text, const std::string& needle) {
        size_t n = 0;
        // The search resumes one character after each hit, so overlapping hits count: "aa" is
        // found twice in "aaa".
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    }

    MenuApplication* application = nullptr;
    ContextManager* stack = nullptr;
    GameConfiguration* config = nullptr;
};

// One expected row: the item, its layout position and the language key of its caption.
struct Row {
    MenuItem* item;
    float x, y;
    const char16_t* caption;
};

// Checks each row's position and compares its caption with the key's text in the current language.
// SCOPED_TRACE names the row in any failure, and a null item ends the check at that row.
void expectRows(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        SCOPED_TRACE(wideToUtf8(r.caption));
        ASSERT_NE(r.item, nullptr);
        EXPECT_FLOAT_EQ(r.item->position.x, r.x);
        EXPECT_FLOAT_EQ(r.item->position.y, r.y);
        EXPECT_EQ(r.item->caption, WString(qel->pLanguage->getTextByString(r.caption, true)));
    }
}

}  // namespace

TEST_F(OptionsTest, OptionsMenuListsItsButtonsInOrder) {
    auto* options = open<ContextOptions>();
    ASSERT_NE(options->pChangeLanguageButton, nullptr);
    // Six rows 50 apart from y 100 down to -150, then HELP in the centre and BACK at the left,
    // both on the bottom line -T.
    expectRows({{options->pGameplayButton, 0, 100, u"GAMEPLAY"},
                {options->pControlsButton, 0, 50, u"CONTROLS"},
                {options->pGraphicsButton, 0, 0, u"GRAPHICS"},
                {options->pSoundButton, 0, -50, u"SOUND"},
                {options->pNetworkWizardButton, 0, -100, u"NETWORKWIZARD"},
                {options->pChangeLanguageButton, 0, -150, u"CHANGELANGUAGE"},
                {options->pHelpButton, 0, -T, u"HELP"},
                {options->pBackButton, BACK_X, -T, u"BACK"}});
    EXPECT_FLOAT_EQ(options->pHelpButton->frameWidth, 160.0f);
    EXPECT_FLOAT_EQ(options->pBackButton->frameWidth, 160.0f);
    EXPECT_EQ(options->pGameplayButton->hint, u"");
    const std::vector<MenuNavigable*> order = {options->pGameplayButton,      options->pControlsButton,
                                               options->pGraphicsButton,      options->pSoundButton,
                                               options->pNetworkWizardButton, options->pChangeLanguageButton,
                                               options->pHelpButton,          options->pBackButton};
    // Navigation follows the rows from top to bottom and ends with HELP before BACK.
    EXPECT_EQ(navigation(options), order);
    EXPECT_TRUE(options->bDeleteWhenDone);
    // Each screen's pre-hook is the application's intro screen, here and on every sub-screen
    // below.
    EXPECT_EQ(options->pPreHook, application->pContextIntro);
    ASSERT_NE(title(options), nullptr);
    EXPECT_EQ(title(options)->text, WString(qel->pLanguage->getText(OPTIONS)));
    EXPECT_FLOAT_EQ(title(options)->position.y, T);
}

TEST_F(OptionsTest, SingleLanguageModeHasNoLanguageButtonAndNavigationSkipsItsPlace) {
    // With 0 the language button is never made, which leaves a gap between y -100 and the bottom
    // line.
    qel->singleLanguage = 0;
    auto* options = open<ContextOptions>();
    EXPECT_EQ(options->pChangeLanguageButton, nullptr);
    EXPECT_EQ(navigation(options).size(), 7u);
    // Down from the network button lands on HELP.
    const Vector3 from = options->pNetworkWizardButton->getNavigationPoint(0);
    // The step down from the network row has to cross that gap and land on HELP's navigation
    // point, not stop at an empty spot.
    const Vector3 to = options->findNextItem(from, ContextMenu::DIR_DOWN);
    const Vector3 help = options->pHelpButton->getNavigationPoint(0);
    EXPECT_FLOAT_EQ(to.x, help.x);
    EXPECT_FLOAT_EQ(to.y, help.y);
}

TEST_F(OptionsTest, ButtonsOpenANewScreenEachTime) {
    auto* options = open<ContextOptions>();
    struct Case {
        MenuItemButton* button;
        const std::type_info& type;
    };
    // GAMEPLAY appears twice, so the last case checks that a second click builds another screen
    // rather than bringing back the first.
    const Case cases[] = {{options->pGameplayButton, typeid(ContextGameplayOptions)},
                          {options->pControlsButton, typeid(ContextControlsOptions)},
                          {options->pGraphicsButton, typeid(ContextGraphicsOptions)},
                          {options->pSoundButton, typeid(ContextSoundOptions)},
                          {options->pGameplayButton, typeid(ContextGameplayOptions)}};
    // Each screen is marked before it is closed: a screen that came back instead of a new one
    // would still carry the mark. (Its address says nothing: the next screen may be given the
    // memory of the one deleted before.)
    constexpr uint32_t kClosedMark = 0x5EE11E55u;
    // For each button: click it, tick, expect the click flag consumed and a screen of the right
    // type on top, then mark that screen and close it so the options menu is on top again.
    for (const Case& c : cases) {
        c.button->bClicked = true;
        tick();
        EXPECT_FALSE(c.button->bClicked);
        Context* top = stack->getTopContext();
        ASSERT_NE(top, options);
        EXPECT_EQ(typeid(*top), c.type);
        // A screen that is truly new has never been marked.
        EXPECT_NE(top->clearColor, kClosedMark);
        top->clearColor = kClosedMark;
        top->bDone = true;
        tick();
        EXPECT_EQ(stack->getTopContext(), options);
    }
    // Several clicks in one tick are all handled, in the order of the buttons.
    options->pSoundButton->bClicked = true;
    options->pControlsButton->bClicked = true;
    tick();
    Context* top = stack->getTopContext();
    // SOUND is on top with CONTROLS below it, so CONTROLS was handled first and the later button's
    // screen ends up uppermost.
    EXPECT_EQ(typeid(*top), typeid(ContextSoundOptions));
    EXPECT_EQ(typeid(*static_cast<Context*>(top->prev)), typeid(ContextControlsOptions));
    top->bDone = true;
    // Both screens are closed in the same tick.
    static_cast<Context*>(top->prev)->bDone = true;
    tick();
    options->pHelpButton->bClicked = true;
    tick();
    EXPECT_EQ(topType(*stack), typeid(ContextHelp));
    stack->getTopContext()->bDone = true;
    tick();
    // The network button opens the network test's first page.
    options->pNetworkWizardButton->bClicked = true;
    tick();
    EXPECT_EQ(topType(*stack), typeid(ContextNetworkWizard1));
    EXPECT_FALSE(options->pNetworkWizardButton->bClicked);
    stack->getTopContext()->bDone = true;
    tick();
    EXPECT_EQ(stack->getTopContext(), options);
}

TEST_F(OptionsTest, ChangeLanguageForgetsTheLanguageAndRestarts) {
    // A language other than -1 is set first, so that the reset to -1 can be seen.
    qel->defaultLanguage = 1;
    auto* options = open<ContextOptions>();
    options->pChangeLanguageButton->bClicked = true;
    tick();
    EXPECT_EQ(qel->defaultLanguage, -1);
    EXPECT_TRUE(bRestartQEL);
    // The restart is only requested by the flag; the options menu itself stays open.
    EXPECT_EQ(stack->getTopContext(), options);
}

TEST_F(OptionsTest, MainMenuOptionsEntryOpensTheOptions) {
    // A named player: without one the greeting asks for a name first.
    application->profileManager.addProfile(u"Ann");
    auto* menu = open<ContextMain>();
    menu->pOptionsButton->bClicked = true;
    tick();
    EXPECT_NE(dynamic_cast<ContextOptions*>(stack->getTopContext()), nullptr);
    // Back on the main menu by Escape.
    press(1);
    tick();
    EXPECT_EQ(stack->getTopContext(), menu);
}

TEST_F(OptionsTest, SubScreensPlaceTheirRowsOverTheirSettings) {
    // Every sub-screen is opened on top of the one before and left open, so all five are on the
    // stack together until the end of the test.
    auto* gameplay = open<ContextGameplayOptions>();
    expectRows({{gameplay->pTutorial, 0, 50, u"TUTORIAL"},
                {gameplay->pColorBlind, 0, 0, u"COLORBLIND"},
                {gameplay->pColorizeMouse, 0, -50, u"COLORIZEMOUSE"},
                {gameplay->pAllowCheats, 0, -100, u"ALLOWCHEATS"},
                {gameplay->pBackButton, BACK_X, -T, u"BACK"}});
    // The check rows hold pointers straight into the settings record, so a toggle writes the
    // record with no copy in between.
    EXPECT_EQ(gameplay->pTutorial->pOption, &config->bTutorial);
    EXPECT_EQ(gameplay->pColorBlind->pOption, &config->bColorBlind);
    EXPECT_EQ(gameplay->pColorizeMouse->pOption, &config->bColorizeMouse);
    EXPECT_EQ(gameplay->pAllowCheats->pOption, &config->bAllowCheats);
    EXPECT_EQ(gameplay->pTutorial->hint, WString(qel->pLanguage->getText(TUTORIALHINT)));
    EXPECT_EQ(navigation(gameplay).size(), 5u);

    auto* controls = open<ContextControlsOptions>();
    expectRows({{controls->pSwapMouse, 0, 0, u"SWAPMOUSE"}, {controls->pBackButton, BACK_X, -T, u"BACK"}});
    EXPECT_EQ(controls->pSwapMouse->pOption, &config->bSwapMouse);

    auto* graphicsScreen = open<ContextGraphicsOptions>();
    // ADVANCEDOPTIONS sits on the bottom line at x 257, on the opposite side from BACK.
    expectRows({{graphicsScreen->pDetail, 0, 0, u"DETAIL"},
                {graphicsScreen->pAdvancedButton, 257, -T, u"ADVANCEDOPTIONS"},
                {graphicsScreen->pBackButton, BACK_X, -T, u"BACK"}});
    EXPECT_EQ(graphicsScreen->pDetail->target, &config->detailLevel);
    EXPECT_EQ(graphicsScreen->pDetail->firstTextId, int(ENUMDETAIL0));
    // A maximum of 1 gives two detail values, whose texts start at ENUMDETAIL0.
    EXPECT_EQ(graphicsScreen->pDetail->maxValue, 1);

    auto* sound = open<ContextSoundOptions>();
    // The sound screen's three value rows are centred at x 64 and its two check rows at x -39; the
    // volume tests below press at these points.
    expectRows({{sound->pSoundQuality, 64, 100, u"SOUNDQUALITY"},
                {sound->pSoundVolume, 64, 50, u"SOUNDVOLUME"},
                {sound->pMusicVolume, 64, 0, u"MUSICVOLUME"},
                {sound->pInGameMusic, -39, -50, u"INGAMEMUSIC"},
                {sound->pMuteAudio, -39, -100, u"MUTEAUDIO"},
                {sound->pBackButton, BACK_X, -T, u"BACK"}});
    EXPECT_EQ(sound->pSoundQuality->target, &config->soundQuality);
    EXPECT_EQ(sound->pSoundQuality->firstTextId, int(ENUMSOUNDQUALITY0));
    // Three sound-quality values, 0 to 2; both volumes run from 0 to 24.
    EXPECT_EQ(sound->pSoundQuality->maxValue, 2);
    EXPECT_EQ(sound->pSoundVolume->target, &config->soundVolume);
    EXPECT_EQ(sound->pMusicVolume->target, &config->musicVolume);
    EXPECT_EQ(sound->pMusicVolume->maxValue, 24);
    EXPECT_EQ(sound->pInGameMusic->pOption, &config->bInGameMusic);
    EXPECT_EQ(sound->pMuteAudio->pOption, &config->bMuteAudio);

    auto* advanced = open<ContextAdvancedOptions>();
    // The rows are 50 apart from y 125 down to -125. FULLSCREEN and LETTERBOX share the line at y
    // 25, at x -103 and x 103.
    expectRows({{advanced->pVideoMode, 0, 125, u"VIDEOMODE"},
                {advanced->pMaxFps, 0, 75, u"MAXIMUMFPS"},
                {advanced->pFullScreen, -103, 25, u"FULLSCREEN"},
                {advanced->pLetterbox, 103, 25, u"LETTERBOX"},
                {advanced->pVSync, -103, -25, u"VSYNC"},
                {advanced->pBilinearFilter, -103, -75, u"BILINEARFILTER"},
                {advanced->pShowFps, -103, -125, u"SHOWFPS"},
                {advanced->pBackButton, BACK_X, -T, u"BACK"}});
    // The mode row edits the screen's own index into `modeNames`, not the record; the record's
    // mode is set only when the screen closes.
    EXPECT_EQ(advanced->pVideoMode->target, &advanced->selectedMode);
    EXPECT_EQ(advanced->pVideoMode->valueNames, &advanced->modeNames);
    EXPECT_EQ(advanced->pMaxFps->target, &config->maxFramesPerSecond);
    EXPECT_EQ(advanced->pFullScreen->pOption, &config->bFullScreen);
    EXPECT_EQ(advanced->pLetterbox->pOption, &config->bAllowLetterbox);
    EXPECT_EQ(advanced->pVSync->pOption, &config->bUseVSync);
    EXPECT_EQ(advanced->pBilinearFilter->pOption, &config->bBilinearFilter);
    EXPECT_EQ(advanced->pShowFps->pOption, &config->bShowFps);
    EXPECT_EQ(advanced->pVideoMode->hint, WString(qel->pLanguage->getText(VIDEOMODEHINT)));
    for (MenuItem* item : {static_cast<MenuItem*>(advanced->pVideoMode), static_cast<MenuItem*>(advanced->pMaxFps),
                           static_cast<MenuItem*>(advanced->pLetterbox), static_cast<MenuItem*>(advanced->pShowFps)})
        EXPECT_EQ(item->captionLocation, 4);
    EXPECT_EQ(navigation(advanced).size(), 8u);

    // Properties that all five sub-screens share: they are deleted when done, use the intro
    // pre-hook, and have a title on the line T.
    for (ContextMenu* screen : std::initializer_list<ContextMenu*>{gameplay, controls, graphicsScreen, sound, advanced}) {
        EXPECT_TRUE(screen->bDeleteWhenDone);
        EXPECT_EQ(screen->pPreHook, application->pContextIntro);
        ASSERT_NE(title(screen), nullptr);
        EXPECT_FLOAT_EQ(title(screen)->position.y, T);
    }
    EXPECT_EQ(title(advanced)->text, WString(qel->pLanguage->getText(ADVANCEDOPTIONS)));
}

TEST_F(OptionsTest, GraphicsScreenOpensTheAdvancedScreen) {
    auto* screen = open<ContextGraphicsOptions>();
    screen->pAdvancedButton->bClicked = true;
    tick();
    EXPECT_NE(dynamic_cast<ContextAdvancedOptions*>(stack->getTopContext()), nullptr);
    EXPECT_FALSE(screen->pAdvancedButton->bClicked);
}

TEST_F(OptionsTest, RightToLeftScreensAreTheMirrorOfTheLeftToRightOnes) {
    qel->pLanguage->bRightToLeft = true;
    auto* advanced = open<ContextAdvancedOptions>();
    // In the mirrored layout every x is negated: the paired check boxes swap sides, and BACK moves
    // to x 305.
    EXPECT_FLOAT_EQ(advanced->pFullScreen->position.x, 103.0f);
    EXPECT_FLOAT_EQ(advanced->pLetterbox->position.x, -103.0f);
    EXPECT_FLOAT_EQ(advanced->pShowFps->position.x, 103.0f);
    EXPECT_FLOAT_EQ(advanced->pBackButton->position.x, -BACK_X);
    EXPECT_EQ(advanced->pVideoMode->captionLocation, 6);
    EXPECT_EQ(advanced->pFullScreen->captionLocation, 6);
    // The closing button keeps its caption inside.
    EXPECT_EQ(advanced->pBackButton->captionLocation, 5);
    auto* sound = open<ContextSoundOptions>();
    EXPECT_FLOAT_EQ(sound->pSoundVolume->position.x, -64.0f);
    EXPECT_FLOAT_EQ(sound->pMuteAudio->position.x, 39.0f);
    auto* graphicsScreen = open<ContextGraphicsOptions>();
    EXPECT_FLOAT_EQ(graphicsScreen->pAdvancedButton->position.x, -257.0f);
}

TEST_F(OptionsTest, SoundScreenAppliesWhenClosedByEscapeOrBackNotWhenCovered) {
    // The frame timer's period serves as the sign that settings were applied: it starts at 1.0,
    // and each apply below is expected to set it to 1 over the frame-rate limit.
    config->maxFramesPerSecond = 40;
    qel->frameTimer.period = 1.0;
    auto* sound = open<ContextSoundOptions>();
    // Covered by another screen: nothing applied.
    auto* gameplay = open<ContextGameplayOptions>();
    // Opening a screen on top of the sound screen leaves the period at 1.0, and so does closing
    // that covering screen.
    EXPECT_DOUBLE_EQ(qel->frameTimer.period, 1.0);
    gameplay->bDone = true;
    tick();
    EXPECT_EQ(stack->getTopContext(), sound);
    EXPECT_DOUBLE_EQ(qel->frameTimer.period, 1.0);
    press(1);
    tick();
    EXPECT_NE(stack->getTopContext(), sound);
    // Escape closes the sound screen and applies: 1 / 40 = 0.025.
    EXPECT_DOUBLE_EQ(qel->frameTimer.period, 1.0 / 40);
    // BACK does the same.
    config->maxFramesPerSecond = 50;
    sound = open<ContextSoundOptions>();
    // `onClick` is called directly here, not through the click flag, and the next tick applies 1 /
    // 50 = 0.02.
    sound->pBackButton->onClick();
    tick();
    EXPECT_DOUBLE_EQ(qel->frameTimer.period, 1.0 / 50);
}

namespace {
// Last value passed for each volume option, filled by the watch hook below and cleared before each
// step.
std::map<uint32_t, uint32_t> volumesNow;
void noteVolume(uint32_t option, uint32_t value) { volumesNow[option] = value; }
}  // namespace

// A click on a volume bar or on the mute box changes the volumes at once, while the screen is
// still open (options 4 samples, 5 streams, 6 music).
TEST_F(OptionsTest, SoundRowsChangeTheVolumesAtOnce) {
    // Both volumes start at 12 of 24 with sound on. At these levels the music options read 5000,
    // and one step changes sample to 5416 (at 13) or music to 4583 (at 11).
    config->soundVolume = 12;
    config->musicVolume = 12;
    config->bMuteAudio = 0;
    auto* sound = open<ContextSoundOptions>();
    // The hook is installed only after the screen is built, and the map is cleared before each
    // step, so only the press in that step is recorded.
    Global::globalVolumeWatch = noteVolume;
    struct Step {
        const char* what;
        float x, y;
        uint32_t sample, music;
    } steps[] = {
        {"sound volume up", 64 + 104, 50, 5416, 5000},
        {"music volume down", 64 - 104, 0, 5416, 4583},
        {"muted", -39, -100, 0, 0},
        {"heard again", -39, -100, 5416, 4583},
    };
    // Steps in order: the right arrow of the sound bar (104 right of its centre x 64), the left
    // arrow of the music bar, then the mute box twice. Unmuting brings back the levels set before,
    // and options 5 and 6 both follow the music volume.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        volumesNow.clear();
        pressAt(step.x, step.y);
        EXPECT_EQ(stack->getTopContext(), sound);
        EXPECT_EQ(volumesNow, (std::map<uint32_t, uint32_t>{{4, step.sample}, {5, step.music}, {6, step.music}}));
    }
    // The hook is cleared so later tests do not write into `volumesNow`.
    Global::globalVolumeWatch = nullptr;
}

TEST_F(OptionsTest, LetterboxRowFollowsFullScreenAtTheNextTick) {
    config->bFullScreen = 1;
    auto* advanced = open<ContextAdvancedOptions>();
    EXPECT_FALSE(advanced->pLetterbox->bDisabled);
    // The full-screen box at (-103, 25) is clicked off.
    pressAt(-103, 25);
    // The record changes within the tick of the press, but the letterbox row only follows at the
    // tick after.
    EXPECT_EQ(config->bFullScreen, 0);
    tick();
    EXPECT_TRUE(advanced->pLetterbox->bDisabled);
    pressAt(-103, 25);
    EXPECT_EQ(config->bFullScreen, 1);
    tick();
    EXPECT_FALSE(advanced->pLetterbox->bDisabled);
    // A disabled row ignores presses.
    config->bFullScreen = 0;
    tick();
    const uint8_t letterbox = config->bAllowLetterbox;
    // The press on the disabled letterbox box at (103, 25) leaves the flag as it was.
    pressAt(103, 25);
    EXPECT_EQ(config->bAllowLetterbox, letterbox);
}

// A window's size is rarely a display mode (its height follows the layout's aspect and the
// desktop's room). The row then shows the first, smallest mode; applying that on closing would
// shrink the window of a player who only looked at the screen, or changed another setting, and
// restart the engine without being asked. Closing keeps the mode unless the player chose one.
TEST_F(OptionsTest, ClosingWithoutChoosingAModeNeverShrinksTheWindowToTheFirstMode) {
    // The window's 800 by 480 back buffer is no display mode; the first listed is the smallest.
    useModes({{320, 240}, {640, 480}, {1024, 768}});
    // 800 by 480 is not in the list, so no mode matches the window.
    ASSERT_EQ(graphics->backBufferWidth, 800);
    ASSERT_EQ(graphics->backBufferHeight, 480);
    const int width = graphics->videoModeWidth, height = graphics->videoModeHeight;
    const size_t restarts = count(logText(), "Restarting to apply configuration.");
    auto* advanced = open<ContextAdvancedOptions>();
    ASSERT_FALSE(advanced->modes.empty());
    // With no match the row falls back to index 0, the 320 by 240 mode.
    EXPECT_EQ(advanced->selectedMode, 0);
    EXPECT_EQ(advanced->pVideoMode->valueText(), advanced->modeNames[0]);
    EXPECT_EQ(advanced->modeNames.size(), size_t(graphics->videoModes->countChildren()));
    // The first mode is narrower than the current one, so applying it by mistake would show in the
    // width checks below.
    ASSERT_LT(advanced->modes[0].width, width);
    advanced->pBackButton->onClick();
    tick();
    EXPECT_EQ(graphics->videoModeWidth, width);
    EXPECT_EQ(graphics->videoModeHeight, height);
    // No new restart message means closing applied nothing.
    EXPECT_EQ(count(logText(), "Restarting to apply configuration."), restarts);
}

TEST_F(OptionsTest, TwoModesOfTheCurrentSizeStartOnTheLaterOne) {
    // 800 by 480 is listed at index 1 and index 2, and the later one is chosen.
    useModes({{640, 480}, {800, 480}, {800, 480}, {1024, 768}});
    auto* advanced = open<ContextAdvancedOptions>();
    EXPECT_EQ(advanced->selectedMode, 2);
    // `findMode` returns the last matching index (2 here), and 0 both for no match and for an
    // empty list.
    EXPECT_EQ(ContextAdvancedOptions::findMode({{1, 1}, {2, 2}, {1, 1}}, 1, 1), 2);
    EXPECT_EQ(ContextAdvancedOptions::findMode({{1, 1}}, 3, 3), 0);
    EXPECT_EQ(ContextAdvancedOptions::findMode({}, 3, 3), 0);
}

TEST_F(OptionsTest, AChosenModeIsAppliedOnClosing) {
    useModes({{640, 480}, {800, 480}, {1024, 768}});
    auto* advanced = open<ContextAdvancedOptions>();
    // The current 800 by 480 is index 1; the right arrow at x 104 on the row's line y 125 steps to
    // index 2.
    ASSERT_EQ(advanced->selectedMode, 1);
    const size_t restarts = count(logText(), "Restarting to apply configuration.");
    // The right arrow of the row at (0, 125).
    pressAt(104, 125);
    EXPECT_EQ(advanced->selectedMode, 2);
    EXPECT_EQ(advanced->pVideoMode->valueText(), u"1024x768 (4:3)");
    // Escape closes the screen; the chosen mode is applied and exactly one restart is logged.
    press(1);
    tick();
    EXPECT_EQ(graphics->videoModeWidth, 1024);
    EXPECT_EQ(graphics->videoModeHeight, 768);
    EXPECT_EQ(count(logText(), "Restarting to apply configuration."), restarts + 1);
}

TEST_F(OptionsTest, StepsAwayAndBackStillChooseTheMode) {
    useModes({{640, 480}, {1024, 768}});
    auto* advanced = open<ContextAdvancedOptions>();
    ASSERT_EQ(advanced->selectedMode, 0);
    // Right then left lands on the starting index, but `bModeChanged` stays set. The round trip
    // still counts as a choice, and the mode to apply is the one shown.
    pressAt(104, 125);
    pressAt(-104, 125);
    EXPECT_EQ(advanced->selectedMode, 0);
    EXPECT_TRUE(advanced->bModeChanged);
    EXPECT_EQ(advanced->modeToApply().width, 640);
    EXPECT_EQ(advanced->modeToApply().height, 480);
}

TEST_F(OptionsTest, NoModesDisableTheRowWhichShowsTheCurrentSize) {
    // With the list emptied, the row shows the current size, has a maximum of 0 and is disabled.
    graphics->videoModes->deleteChildren();
    const int width = graphics->videoModeWidth, height = graphics->videoModeHeight;
    auto* advanced = open<ContextAdvancedOptions>();
    EXPECT_TRUE(advanced->pVideoMode->bDisabled);
    EXPECT_EQ(advanced->pVideoMode->valueText(), u"800x480");
    EXPECT_EQ(advanced->pVideoMode->maxValue, 0);
    pressAt(104, 125);
    EXPECT_EQ(advanced->selectedMode, 0);
    // A width of -1 from `modeToApply` stands for no mode, so closing with Escape keeps the size.
    EXPECT_EQ(advanced->modeToApply().width, -1);
    press(1);
    tick();
    EXPECT_EQ(graphics->videoModeWidth, width);
    EXPECT_EQ(graphics->videoModeHeight, height);
}

TEST_F(OptionsTest, FrameRateStepsByFiveFrom25To125AndVolumesByOne) {
    config->maxFramesPerSecond = 25;
    auto* advanced = open<ContextAdvancedOptions>();
    // From 25, twenty presses reach 25 + 5 * 20 = 125, and the twenty-first is held at 125; `seen`
    // keeps all 22 values.
    std::vector<int> seen = {config->maxFramesPerSecond};
    for (int i = 0; i < 21; ++i) {
        pressAt(104, 75);
        seen.push_back(config->maxFramesPerSecond);
    }
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], std::min(125, 25 + 5 * int(i))) << i;
    // The advanced screen is closed before the sound screen opens on the stack.
    advanced->bDone = true;
    tick();
    config->soundVolume = 0;
    open<ContextSoundOptions>();
    // From 0, each press adds one, and the twenty-fifth press is held at 24; a single press on the
    // left arrow then gives 23.
    for (int i = 1; i <= 25; ++i) {
        pressAt(64 + 104, 50);
        EXPECT_EQ(config->soundVolume, std::min(i, 24));
    }
    pressAt(64 - 104, 50);
    EXPECT_EQ(config->soundVolume, 23);
}

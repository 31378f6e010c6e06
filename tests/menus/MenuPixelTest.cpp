// The front-end screens on the OpenGL device under Xvfb with the generated data archives: the
// on-screen keyboard comes with touch input, the current player's row and the last entered
// high-score row are drawn in their colours. VESK_SCREENSHOT_DIR, when set, receives a TGA
// picture of each screen checked.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ui/AppText.h"
#include "ui/ContextLogo.h"
#include "menus/ContextMain.h"
#include "ui/DrawnTextBoxes.h"
#include "ui/MenuOptionItem.h"
#include "ui/MessageViewer.h"
#include "ui/ContextManager.h"
#include "menus/MenuApplication.h"
#include "engine/ByteBuffer.h"
#include "engine/Utilities.h"
#include "menus/ArchiveScreenFixture.h"
#include "media/QelInput.h"
#include "platform/GlDevice.h"
#include "menus/ContextCredits.h"
#include "menus/ContextHelp.h"
#include "menus/ContextHighScoreOptions.h"
#include "menus/ContextHighScores.h"
#include "menus/ContextErrorReport.h"
#include "menus/ContextHighScoreUpload.h"
#include "menus/ContextNetworkConfig.h"
#include "menus/ContextNetworkWizard1.h"
#include "menus/ContextOptions.h"
#include "menus/CountryPicker.h"
#include "menus/ContextPlayerName.h"
#include "menus/ContextPlayers.h"
#include "menus/ServerText.h"
#include "ui/MenuItemButton.h"
#include "ui/ProfileManager.h"
#include "engine/FileManager.h"
#include "engine/Product.h"
#include "support/LegibilityCheck.h"

namespace {

class MenuPixelTest : public ArchiveScreenFixture<MenuApplication> {
protected:
    static bool red(D3DCOLOR c) { return r(c) > 0xC0 && g(c) < 0x60 && b(c) < 0x60; }
    static bool amber(D3DCOLOR c) { return r(c) > 0x70 && g(c) > 0x50 && g(c) < r(c) - 0x18 && b(c) < 0x40; }
};

}  // namespace

// The device cuts quads to the texels that can show and leaves out those that show none: the main
// menu and the high-score table come out as when every quad is drawn as given.
TEST_F(MenuPixelTest, CuttingQuadsToWhatShowsLeavesTheScreensAsTheyWere) {
    auto* gl = dynamic_cast<GlDevice*>(device);
    ASSERT_NE(gl, nullptr);
    application->profileManager.addProfile(u"Ann");
    for (int screen = 0; screen < 2; ++screen) {
        SCOPED_TRACE(screen == 0 ? "main menu" : "high scores");
        if (screen == 0) stack->pushContext(new ContextMain());
        else stack->pushContext(new ContextHighScores());
        gl->bCutQuads = false;
        frames(5);
        const std::vector<D3DCOLOR> given = pixels;
        gl->bCutQuads = true;
        gl->quadsCut = gl->quadsLeftOut = 0;
        frames(0);
        EXPECT_GT(gl->quadsCut + gl->quadsLeftOut, 0);
        ASSERT_EQ(pixels.size(), given.size());
        EXPECT_EQ(pixelsDifferingFrom(given, 2), 0);
    }
}

// Draws hidden behind later opaque ones are left out and quads are cut to the screen tiles that
// show: the main menu comes out as when every draw is drawn in its order.
TEST_F(MenuPixelTest, LeavingOutHiddenDrawsLeavesTheMainMenuAsItWas) {
    auto* gl = dynamic_cast<GlDevice*>(device);
    ASSERT_NE(gl, nullptr);
    application->profileManager.addProfile(u"Ann");
    stack->pushContext(new ContextMain());
    gl->bSkipHidden = false;
    frames(5);
    const std::vector<D3DCOLOR> given = pixels;
    gl->bSkipHidden = true;
    gl->drawsHidden = gl->quadsCutHidden = 0;
    frames(0);
    EXPECT_GT(gl->drawsHidden + gl->quadsCutHidden, 0);
    ASSERT_EQ(pixels.size(), given.size());
    EXPECT_EQ(pixelsDifferingFrom(given, 2), 0);
}

// The main menu as a returning player sees it at 1280 by 768: the greeting, the game logo that the
// story leaves on the menu background, and the falling snow, which changes small places all over
// the screen in every frame. Frame after frame is shown as the program shows it, drawn only where
// it changed over the frame before in the target; every few frames (the frames between them kept
// as drawn in part, so that a fault may pile up) what the target keeps is what drawing the frame
// whole gives.
TEST_F(MenuPixelTest, SnowyMainMenuShownInPartKeepsWhatDrawingItWholeGives) {
    auto* gl = dynamic_cast<GlDevice*>(device);
    ASSERT_NE(gl, nullptr);
    application->profileManager.addProfile(u"Ann");
    ASSERT_TRUE(presentAt(1280));
    application->pContextMenuBackground->prependChild(ContextLogo::makeLogo(false));
    stack->pushContext(new ContextMain());
    auto show = [&] {
        stack->tick(0, 0);
        device->BeginScene();
        graphics->resetViewport();
        stack->draw();
        device->EndScene();
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    };
    // (The first frame shown settles the window's size: it may go through the framebuffer object.)
    show();
    const int before = gl->framesDrawnInPart;
    const int frameCount = 24, checkEvery = 4;
    for (int frame = 1; frame <= frameCount; ++frame) {
        show();
        if (frame % checkEvery != 0) continue;
        const std::vector<D3DCOLOR> kept = gl->readTargetPixels();
        UINT w = 0, h = 0;
        ASSERT_EQ(device->GetBackBufferPixels(&w, &h, &pixels), D3D_OK);
        width = int(w);
        EXPECT_EQ(pixelsDifferingFrom(kept, 0), 0) << "frame " << frame;
    }
    EXPECT_GE(gl->framesDrawnInPart - before, frameCount - 2);
}

// The window can be given another size than it asked for (a window manager that ignores its size
// hints, a forced resize): the picture is scaled into it, proportions kept and centred, and the
// mouse, which reports window pixels, must land where the picture shows. In windows larger than,
// wider than and taller than the picture, the mouse over a main-menu button puts the pointer on
// it, hovers that button alone, and a click there opens that button's screen.
TEST_F(MenuPixelTest, InAResizedWindowTheMouseHoversAndPressesTheButtonUnderIt) {
    application->profileManager.addProfile(u"Ann");
    QelInput* input = engine->pQelInput;
    // One frame as the engine's loop runs it: the frame count advances, the input is read, the
    // screens tick.
    auto frame = [&] {
        ++engine->frameCount;
        input->poll();
        stack->tick(0, 0);
    };
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{1100, 660}, Case{1000, 480}, Case{800, 600}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        SDL_SetWindowSize(window.window, c.width, c.height);
        int w = 0, h = 0;
        for (int i = 0; i < 50 && (w != c.width || h != c.height); ++i) {
            SDL_PumpEvents();
            SDL_GetWindowSize(window.window, &w, &h);
        }
        ASSERT_EQ(w, c.width);
        ASSERT_EQ(h, c.height);
        ASSERT_EQ(graphics->backBufferWidth, 800);
        ASSERT_EQ(graphics->backBufferHeight, 480);
        // Where the 800 x 480 picture lies in the window.
        const float k = std::min(float(c.width) / 800.0f, float(c.height) / 480.0f);
        const float x0 = (float(c.width) - 800.0f * k) / 2.0f, y0 = (float(c.height) - 480.0f * k) / 2.0f;

        for (const int which : {0, 1}) {
            clearStack();
            auto* menu = new ContextMain();
            stack->pushContext(menu);
            frame();
            MenuItemButton* button = which == 0 ? menu->pOptionsButton : menu->pCreditsButton;
            SCOPED_TRACE(wideToUtf8(button->caption));
            // The button's centre in layout pixels (x from the left, y from the bottom), then in
            // the window.
            const Vector3 centre = ContextMenu::worldToPointer(menu, button->position);
            const int x = int(x0 + centre.x * k), y = int(y0 + (480.0f - centre.y) * k);
            input->onWindowMouseMove(x, y);
            for (int i = 0; i < 3; ++i) frame();
            EXPECT_NEAR(input->pointer.x, centre.x, 2.0f);
            EXPECT_NEAR(input->pointer.y, centre.y, 2.0f);
            for (MenuItemButton* other : {menu->pStartButton, menu->pHighScoresButton, menu->pOptionsButton, menu->pCreditsButton})
                EXPECT_EQ(other->bHovered, other == button) << wideToUtf8(other->caption);

            input->onWindowMouseDown(x, y, 0);
            frame();
            input->onWindowMouseUp(x, y, 0);
            for (int i = 0; i < 3; ++i) frame();
            Context* top = stack->getTopContext();
            if (which == 0) EXPECT_NE(dynamic_cast<ContextOptions*>(top), nullptr);
            else EXPECT_NE(dynamic_cast<ContextCredits*>(top), nullptr);
        }
    }
}

TEST_F(MenuPixelTest, TouchInputBringsTheKeyboardUnderTheTypedName) {
    application->profileManager.addProfile(u"Ann");
    stack->pushContext(new ContextMain());
    auto* name = new ContextPlayerName(true);
    stack->pushContext(name);
    name->name = u"Zoe";
    frames(3);
    keepScreenshot("name-entry");
    // Where the "a" key goes there is only the panel.
    const int withoutKeys = count(-222, 50, 30, 16, light);

    engine->pQelInput->setInputMode(INPUTMODE_TOUCH);
    frames(3);
    keepScreenshot("name-entry-touch");
    // The key's caption is light on its dark button.
    EXPECT_GT(count(-222, 50, 30, 16, light), withoutKeys + 20);
    EXPECT_EQ(name->name, u"Zoe");
}

// The typed name is drawn with the system font; it and its cursor stand centred in the panel, a
// short name as well as one of the longest, which stays clear of the panel's sides.
TEST_F(MenuPixelTest, TypedNameStandsCentredInItsPanel) {
    application->profileManager.addProfile(u"Ann");
    stack->pushContext(new ContextMain());
    for (const char16_t* typed : {u"Zoe", u"Holly Jo", u"WWWWWWWWWWWWWWWW"}) {
        SCOPED_TRACE(wideToUtf8(typed));
        auto* screen = new ContextPlayerName(true);
        stack->pushContext(screen);
        screen->name = typed;
        // Three frames in, the blinking cursor is shown.
        frames(3);
        keepScreenshot("name-entry-centred");
        // The light columns of the name's band, inside the panel's rim; the caption above and the
        // button beneath are not light.
        int left = 1000, right = -1000;
        for (int cx = -300; cx < 300; ++cx)
            if (count(float(cx) + 0.5f, 25.0f, 0.5f, 45.0f, light) > 0) {
                left = std::min(left, cx);
                right = std::max(right, cx);
            }
        ASSERT_LT(left, right);
        EXPECT_GT(left, -290);
        EXPECT_LT(right, 290);
        EXPECT_NEAR(0.5f * float(left + right), 0.0f, 6.0f) << left << " .. " << right;
        screen->bDone = true;
        stack->tick(0, 0);
    }
}

TEST_F(MenuPixelTest, PlayersListMarksTheCurrentPlayerInRed) {
    for (const char16_t* n : {u"Ann", u"ABCDEFGHIJKLMNOP", u"Bj\u00f6rn", u"Cy"}) application->profileManager.addProfile(n);
    application->profileManager.currentIndex = 2;
    stack->pushContext(new ContextMain());
    stack->pushContext(new ContextPlayers());
    frames(3);
    keepScreenshot("players");
    // Row i is centred at y = 135 - 30 i, its name starting at x = -150.
    for (int i = 0; i < 4; ++i) {
        const float y = 135.0f - 30.0f * float(i);
        const int reds = count(-100, y, 50, 12, red);
        if (i == 2) EXPECT_GT(reds, 30) << i;
        else EXPECT_EQ(reds, 0) << i;
        EXPECT_GT(count(-100, y, 50, 12, [](D3DCOLOR c) { return light(c) || red(c); }), 30) << i;
    }
    // The marker stands left of the current row.
    EXPECT_GT(count(-160, 75, 8, 12, red), 5);
}

TEST_F(MenuPixelTest, LastEnteredHighScoreRowPulsesInAmber) {
    GameConfiguration& c = application->gameConfiguration;
    for (int i = 0; i < 10; ++i) {
        std::memset(c.highScores[i].name, 0, sizeof(c.highScores[i].name));
        std::strcpy(c.highScores[i].name, i == 3 ? "Zo\xc3\xab" : "Player");
        c.highScores[i].level = 11 * i;
        c.highScores[i].score = 1234567 - 1000 * i;
    }
    application->lastHighScoreRow = 3;
    auto* screen = new ContextHighScores();
    stack->pushContext(screen);
    // The pulse is at its brightest at t = pi / 32.
    engine->frameTimer.frameTime = 3.14159265 / 32.0;
    frames(1);
    keepScreenshot("high-scores");
    for (int i = 0; i < 10; ++i) {
        const float y = ContextHighScores::rowY(i) - 12.0f;
        // The level column, right-aligned at x = 160.
        const int ambers = count(100, y, 60, 12, amber);
        if (i == 3) EXPECT_GT(ambers, 30) << i;
        else EXPECT_LT(ambers, 5) << i;
    }
}

namespace {

// The texts of the frame as a reader finds them, measured with the real fonts: those that run into
// another text or item, or past the picture's edge (their contrast is read elsewhere).
std::vector<std::string> crowdedTexts(const TracedFrame& f, QelGraphics* graphics, const char* screen) {
    LegibilityRules rules;
    rules.pixelsPerUnit = float(graphics->viewport.right - graphics->viewport.left) / float(graphics->layoutWidth);
    std::vector<std::string> out;
    for (const LegibilityFault& fault : checkLegibility(f.trace, f.frame(), rules).faults)
        if (fault.kind != LegibilityFault::CONTRAST) out.push_back(fault.describe(screen, "en"));
    return out;
}

}  // namespace

// A forged but validly sealed ".hst": names of 255 wide letters, a score as high as a 32-bit count
// goes, a level no game reaches, the rows out of order. Read as the game starts, the table shows
// every name, level and score within its column, inside the picture, and the rows best first.
TEST_F(MenuPixelTest, ForgedHighScoresStayWithinTheirColumns) {
    GameConfigurationRecord forged = application->gameConfiguration;
    const int scores[10] = {5000, 2147483647, 120000, 7, 999999, 64000, 1234567, 0, 88888, 300};
    for (int i = 0; i < 10; ++i) {
        HIGHSCOREENTRY& row = forged.highScores[i];
        std::memset(&row, 0, sizeof(row));
        std::memset(row.name, i % 2 ? 'W' : 'M', 255);
        row.level = i == 4 ? 100000 : 80 + i;
        row.score = scores[i];
        GameConfiguration::computeSeal(row, row.seal);
    }
    ASSERT_TRUE(FileManager::saveSignedFile(getUserDataFolder(), GameConfiguration::getConfigurationFileName(), getProductVersion(), &forged,
                                            sizeof(forged)));
    application->gameConfiguration.setDefaults();
    application->gameConfiguration.load();
    stack->pushContext(new ContextHighScores());
    frames(3);
    const TracedFrame f = traceFrame(graphics, [&] { drawFrameWith([&] { stack->draw(); }); });
    pixels = f.shown;
    keepScreenshot("high-scores-forged");
    for (const std::string& fault : crowdedTexts(f, graphics, "high-scores")) ADD_FAILURE() << fault;
    // Each row's name, level and score, left to right with room between them, best row first.
    std::vector<const TracedText*> scoresTopDown;
    for (int i = 0; i < 10; ++i) {
        std::vector<const TracedText*> row;
        for (const TracedText& t : f.trace.texts) {
            const float y = 240.0f - ContextHighScores::rowY(i);
            if (t.box.top <= y + 2.0f && t.box.top >= y - 2.0f && (t.colour >> 24) == 0xFF) row.push_back(&t);
        }
        std::sort(row.begin(), row.end(), [](const TracedText* a, const TracedText* b) { return a->box.left < b->box.left; });
        ASSERT_EQ(row.size(), 3u) << i;
        EXPECT_LE(row[0]->box.right + 8.0f, row[1]->box.left) << utf8Of(row[0]->text) << " / " << utf8Of(row[1]->text);
        EXPECT_LE(row[1]->box.right + 8.0f, row[2]->box.left) << utf8Of(row[1]->text) << " / " << utf8Of(row[2]->text);
        EXPECT_GE(row[0]->box.left, 0.0f);
        EXPECT_LE(row[2]->box.right, float(width));
        scoresTopDown.push_back(row[2]);
    }
    EXPECT_EQ(scoresTopDown.front()->text, u"2,147,483,647");
    EXPECT_EQ(scoresTopDown.back()->text, u"0");
}

// A forged ".pro" with ten named profiles (the list holds eight), wide names of 255 letters, the
// current one the tenth: the list shows eight readable names, none under the buttons, and the
// current profile is one of them.
TEST_F(MenuPixelTest, ForgedProfilesFileListsEightNamesClearOfTheButtons) {
    std::vector<uint8_t> record(sizeof(ProfileManager), 0);
    const int32_t current = 9;
    std::memcpy(record.data(), &current, 4);
    for (int i = 0; i < 10; ++i) {
        ProfileData p;
        std::memset(p.name, 'W', 255);
        p.name[0] = char('A' + i);
        p.lives() = INT32_MAX;
        std::memcpy(record.data() + 4 + size_t(i) * sizeof(ProfileData), &p, sizeof(p));
    }
    ASSERT_TRUE(FileManager::saveSignedFile(ProfileManager::getProfilesFolder(), ProfileManager::getProfilesFileName(), getProductVersion(),
                                            record.data(), int(record.size())));
    application->profileManager.load();
    stack->pushContext(new ContextMain());
    stack->pushContext(new ContextPlayers());
    frames(3);
    const TracedFrame f = traceFrame(graphics, [&] { drawFrameWith([&] { stack->draw(); }); });
    pixels = f.shown;
    keepScreenshot("players-forged");
    for (const std::string& fault : crowdedTexts(f, graphics, "players")) ADD_FAILURE() << fault;
    const TracedText* add = nullptr;
    for (const TracedText& t : f.trace.texts)
        if (t.text == AppText::text(u"ADDPLAYER")) add = &t;
    ASSERT_NE(add, nullptr);
    int names = 0;
    for (const TracedText& t : f.trace.texts)
        if (t.text.size() == 16 && t.text.substr(1) == WString(15, u'W')) {
            ++names;
            EXPECT_LT(t.text[0], u'I') << "only the first eight are listed";
            EXPECT_LE(t.box.bottom, add->box.top) << utf8Of(t.text) << " reaches the buttons";
        }
    EXPECT_EQ(names, 8);
    EXPECT_LT(application->profileManager.currentIndex, 8);
}

TEST_F(MenuPixelTest, OtherScreensDrawTheirTexts) {
    struct Case {
        const char* name;
        std::function<Context*()> make;
        float x, y;
    };
    // A point inside a caption that each screen draws light.
    const Case cases[] = {
        {"high-score-options", [] { return new ContextHighScoreOptions(); }, 0, 100},
        {"help", [] { return new ContextHelp(); }, 0, 50},
    };
    for (const Case& c : cases) {
        stack->pushContext(c.make());
        frames(3);
        keepScreenshot(c.name);
        EXPECT_GT(count(c.x, c.y - 5, 60, 10, light), 20) << c.name;
        stack->getTopContext()->bDone = true;
        stack->tick(0, 0);
    }
    // The credits mid-scroll: the lines have risen into the picture.
    stack->pushContext(new ContextCredits());
    engine->frameTimer.frameTime = 0.05;
    frames(300);
    keepScreenshot("credits");
    EXPECT_GT(count(0, 0, 390, 200, [](D3DCOLOR p) { return r(p) < 0x30 && g(p) < 0x30 && b(p) < 0x30; }), 500);
}

// The online pages' texts stand straight on the intro picture, over its trees, the train and the
// bear. Drawn without the texts, the ground under each text's box (all but the title, the buttons
// and what lies on an item's own frame) is light: the network test before and after its run, the
// configuration page, the score upload and the crash report; VESK_SCREENSHOT_DIR gets the pages with
// their texts.
TEST_F(MenuPixelTest, NetworkPagesTextsStandOnALightGround) {
    auto text = [](const char16_t* key) { return AppText::text(key); };
    struct Case {
        const char* name;
        std::function<ContextMenu*()> make;
        int minTexts = 5;  // texts on the picture the page shows at least
    };
    const Case cases[] = {
        {"network-wizard-before", [] { return new ContextNetworkWizard1(); }},
        {"network-wizard-after",
         [&text] {
             auto* wizard = new ContextNetworkWizard1();
             wizard->runOnDesktopItem->bDisabled = true;
             for (const WString& line : {text(u"STARTINGDOTS"), text(u"NETTESTSUCCESS"),
                                         WString(u"Hello from the maker's test server."), text(u"DONEDOT")})
                 wizard->viewer->addMessage(line);
             return wizard;
         }},
        {"network-wizard-option-live",
         [] {
             auto* wizard = new ContextNetworkWizard1();
             wizard->runOnDesktopItem->bDisabled = false;
             return wizard;
         }},
        {"network-config", [] { return new ContextNetworkConfig(); }, 1},
        {"score-upload", [] { return new ContextHighScoreUpload(); }, 3},
        {"crash-report", [] { return new ContextErrorReport(); }, 5},
    };
    const std::vector<WString> standalone = {text(u"NETWORKWIZARD"), text(u"NETCONFIGTITLE"), text(u"UPLOADSCORES"),
                                             text(u"ERRORREPORTTITLE"), text(u"NETWORKWIZARDDOTS"), text(u"CANCEL"),
                                             text(u"NEXT"), text(u"HELP"), u"\x01"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContextMenu* page = c.make();
        stack->pushContext(page);
        frames(3);
        keepScreenshot(c.name);
        std::vector<DrawnBox> boxes;
        {
            DrawnTextBoxes texts;
            frames(1);
            boxes = texts.drawn;
        }
        auto* config = dynamic_cast<ContextNetworkConfig*>(page);
        int checked = 0;
        for (const DrawnBox& d : boxes) {
            if (std::find(standalone.begin(), standalone.end(), d.text) != standalone.end()) continue;
            // The picker's value lies on its own frame.
            if (config && d.text != config->pCountryPicker->caption) continue;
            const WorldRect& b = d.box;
            const int dark = count((b.left + b.right) / 2, (b.top + b.bottom) / 2, (b.right - b.left) / 2 - 1,
                                   (b.top - b.bottom) / 2 - 1, [](D3DCOLOR p) { return !light(p); });
            EXPECT_EQ(dark, 0) << wideToUtf8(d.text) << " at " << DrawnTextBoxes::describe(b);
            ++checked;
        }
        EXPECT_GE(checked, c.minTexts);
        page->bDone = true;
        stack->tick(0, 0);
    }
}

// A binary reply in the message viewer: it has few blanks, and the characters the font has no glyph
// for (U+FFFD for each broken UTF-8 sequence) are advanced over as wide as they are measured. No
// line reaches past the viewer's width, as the text on a page must not cross the screen's edges.
TEST_F(MenuPixelTest, MessageViewerKeepsTextWithoutGlyphsInsideItsWidth) {
    struct Case {
        const char* what;
        std::vector<WString> messages;
    };
    std::string bytes;
    for (int i = 0; i < 4096; ++i) bytes += char((i * 131 + (i >> 3) * 17 + 7) & 0xFF);
    WString sparse;
    for (int i = 0; i < 300; ++i) sparse += WString(u"W") + char16_t(0x4E00 + i) + (i % 9 == 8 ? u" " : u"");
    WString unbroken;
    for (int i = 0; i < 200; ++i) unbroken += i % 2 ? u"Wm" : u"\u0100\uFFFD";
    const Case cases[] = {
        {"a binary reply", ServerText::lines(ByteBuffer(bytes.data(), int(bytes.size())))},
        {"letters among characters without glyphs", {sparse}},
        {"no blank at all", {unbroken}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* screen = new Context();
        screen->bDeleteWhenDone = true;
        auto* viewer = new MessageViewer();
        viewer->maxWidth = 400;
        viewer->position = Vector3(0.0f, 100.0f, 0.0f);
        viewer->addMessages(c.messages);
        ASSERT_FALSE(viewer->lines.empty());
        screen->addChild(viewer);
        stack->pushContext(screen);
        frames(2);
        keepScreenshot(std::string("viewer-") + c.what);
        // Lit pixels left and right of the viewer's 400 units, across the screen's height.
        const int outside = count(-300.0f, 0.0f, 100.0f, 240.0f, light) + count(300.0f, 0.0f, 100.0f, 240.0f, light);
        EXPECT_EQ(outside, 0);
        EXPECT_GT(count(0.0f, 0.0f, 200.0f, 240.0f, light), 100);
        screen->bDone = true;
        stack->tick(0, 0);
    }
}

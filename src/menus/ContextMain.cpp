/*
 * The main menu: a player greeting, four stacked buttons that start a game or open the high-score,
 * options and credits pages, and a website link and a quit button in the bottom corners. The intro
 * picture is drawn before the menu and the menu background after it. Each frame the tick polls the
 * buttons' click flags and either starts the game or pushes the matching page on top. Each time
 * the menu comes back to the front it saves the user data.
 */
#include "menus/ContextMain.h"

#include "ui/AppLink.h"
#include "ui/AppText.h"
#include "ui/MenuItemButton.h"
#include "ui/MenuItemClose.h"
#include "ui/MenuItemLink.h"
#include "engine/ErrorManager.h"
#include "engine/Product.h"
#include "engine/Qel.h"
#include "media/QelInput.h"
#include "menus/ContextCredits.h"
#include "menus/ContextHighScores.h"
#include "menus/ContextOptions.h"
#include "menus/MakerPage.h"
#include "menus/PlayerGreeting.h"

// The maker's home page, on the host of every other request and page, telling it which product
// and version sent the player.
WString ContextMain::websiteUrl() { return MakerPage::url(u"/") + u"?src=" + getProductName() + u"v" + getProductVersion(); }

ContextMain::ContextMain() {
    bDeleteWhenDone = true;
    bConfirmEscape = true;
    pPreHook = AppLink::introContext();
    pPostHook = AppLink::menuBackgroundContext();
    appendItem(new PlayerGreeting());
    // Row r sits r item spacings below the origin, so rows 1 to 4 stack downward under the
    // greeting.
    auto button = [&](int row, const char16_t* key) {
        auto* b = new MenuItemButton(0.0f, -float(row * itemSpacing), 0.0f, AppText::text(key), u"");
        appendItem(b);
        return b;
    };
    pStartButton = button(1, u"STARTGAME");
    pHighScoresButton = button(2, u"HIGHSCORES");
    pOptionsButton = button(3, u"OPTIONSDOTS");
    pCreditsButton = button(4, u"CREDITS");

    pWebsiteButton = new MenuItemLink(float(cornerX - 80), -float(cornerY), 0.0f, AppText::text(u"WEBSITE"),
                                      AppText::text(u"WEBSITEHINT"));
    pWebsiteButton->url = websiteUrl();
    pWebsiteButton->setWidth(160);
    appendItem(pWebsiteButton);

    pQuitButton = new MenuItemClose(float(80 - cornerX), -float(cornerY), 0.0f, AppText::text(u"QUIT"), u"");
    pQuitButton->setWidth(160);
    appendItem(pQuitButton);
}

void ContextMain::onActivate(bool bFirst) {
    ContextMenu::onActivate(bFirst);
    // User data is saved every time the main menu comes to the front.
    AppLink::saveUserData();
}

void ContextMain::onDeactivate(bool bPopped) { ContextMenu::onDeactivate(bPopped); }

void ContextMain::tickContents(double total, double dt) {
    ContextMenu::tickContents(total, dt);
    QelInput* in = qel ? qel->pQelInput : nullptr;
    // Key code 45 with exactly Ctrl and Alt held ends the program through the fatal-error path,
    // with a logged reason.
    if (in && in->wasKeyPressed(45) && in->modifiers == MODIFIERS_CTRL_ALT)
        QEL_FATAL(u"ContextMain::tickContents", u"Crash requested.");
    // Each flag is cleared before it is acted on, so one click starts one game or pushes one page,
    // not one per frame.
    if (pStartButton->bClicked) {
        pStartButton->bClicked = false;
        createWorld();
    }
    if (pOptionsButton->bClicked) {
        pOptionsButton->bClicked = false;
        AppLink::pushContext(new ContextOptions());
    }
    if (pHighScoresButton->bClicked) {
        pHighScoresButton->bClicked = false;
        AppLink::pushContext(new ContextHighScores());
    }
    if (pCreditsButton->bClicked) {
        pCreditsButton->bClicked = false;
        AppLink::pushContext(new ContextCredits());
    }
}

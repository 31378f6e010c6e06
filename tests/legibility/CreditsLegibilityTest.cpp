// The credits read from their first line to their last as the list scrolls by, in each of the five
// languages, at the pictures of a 4:3 screen (1024 by 768: 1024 by 614 of it), of a 5:4 one
// (1280 by 1024: 1280 by 768) and of a 16:9 one (1200 by 720), on the OpenGL device under Xvfb
// with the generated data archives: every line of the list passes through the picture whole and
// reads clearly there (contrast, nothing in its way, clear of the edges), and its letters are as
// high and as wide as those of the other lines: a long line is not squeezed to fit. Contact sheets
// of the frames read land in the build folder (legibility/credits-<language>-<width>.png).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Utilities.h"
#include "game/GameGlobal.h"
#include "legibility/FrontEndLegibilityFixture.h"
#include "media/FontQuad.h"
#include "menus/ArchiveScreenFixture.h"
#include "menus/ContextCredits.h"
#include "menus/ContextMain.h"
#include "menus/CreditsList.h"
#include "support/ContactSheet.h"
#include "support/LegibilityCheck.h"
#include "ui/AppLink.h"
#include "ui/AppText.h"
#include "ui/ContextIntro.h"
#include "ui/FontAccess.h"
#include "ui/TextLabel.h"

namespace {

class CreditsLegibilityTest : public FrontEndLegibilityFixture {
protected:
    // The font a traced line was drawn in, among the front end's four.
    static FontQuad* fontNamed(const WString& name) {
        for (FontQuad* font : {AppLink::fontTiny(), AppLink::fontSmall(), AppLink::fontMedium(), AppLink::fontLarge()})
            if (font && font->fontName == name) return font;
        return nullptr;
    }
};

TEST_P(CreditsLegibilityTest, EveryCreditLineReadsAtTheSizeOfTheOthers) {
    const int pictureWidth = std::get<1>(GetParam());
    ASSERT_TRUE(presentAt(pictureWidth));
    LegibilityRules rules;
    rules.pixelsPerUnit = float(graphics->viewport.right - graphics->viewport.left) / float(graphics->layoutWidth);

    // The credits over the main menu, as the player opens them.
    static_cast<ContextIntro*>(application->pContextIntro)->jumpTo(0.0f);
    application->profileManager.addProfile(u"Ann");
    stack->pushContext(new ContextMain());
    auto* credits = new ContextCredits();
    stack->pushContext(credits);
    std::set<WString> unread;
    for (BasicLink* l = credits->pList->lines->firstChild; l; l = l->next) {
        const WString& text = static_cast<TextLabel*>(l)->text;
        if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c > u' '; })) unread.insert(text);
    }
    ASSERT_GT(unread.size(), 40u);

    // A frame every nine seconds until the screen ends: a line is opaque over 330 of the picture's
    // 480 units, eleven seconds of its rise.
    const double duration = credits->timeLimit;
    constexpr double step = 0.05;
    constexpr int ticksBetween = 180;
    ContactSheet sheet;
    std::vector<LetterSize> letters;
    engine->frameTimer.previousFrameTime = 0.0;
    engine->frameTimer.frameTime = step;
    for (int frame = 1; frame * ticksBetween * step < duration; ++frame) {
        for (int i = 0; i < ticksBetween; ++i) stack->tick(0, 0);
        ASSERT_EQ(stack->getTopContext(), credits);
        const std::string name = "credits after " + std::to_string(int(frame * ticksBetween * step)) + " s";
        const TracedFrame f = traceFrame(graphics, [&] { drawFrameWith([&] { stack->draw(); }); }, &painted);
        const LegibilityReport report = checkLegibility(f.trace, f.frame(), rules);
        std::vector<PixelBox> marked;
        for (const LegibilityFault& fault : report.faults) {
            ADD_FAILURE() << fault.describe(name, language);
            marked.push_back(fault.box);
        }
        for (const TracedText& t : f.trace.texts) {
            const PixelBox& p = f.picture;
            // A line of the list, shown whole and opaque.
            if (t.owner != credits->pList || (t.colour >> 24) < 0xE0 || t.box.top < p.top || t.box.bottom > p.bottom) continue;
            FontQuad* font = fontNamed(t.font);
            ASSERT_NE(font, nullptr) << utf8Of(t.font);
            letters.push_back(readLetters(t, FontAccess::textWidth(font, t.text)));
            unread.erase(t.text);
        }
        sheet.add(name, f.shown, f.width, f.height, f.picture, marked);
    }
    for (const WString& text : unread)
        ADD_FAILURE() << "[" << language << "] \"" << utf8Of(text) << "\" never passed through the picture before the credits ended";
    // Each line once, as first read.
    std::set<WString> told;
    for (const LegibilityFault& fault : checkEvenLetters(letters, 0.1))
        if (told.insert(fault.text).second) ADD_FAILURE() << fault.describe("credits", language);
    sheet.write(std::string(VESK_LEGIBILITY_DIR) + "/credits-" + language + "-" + std::to_string(pictureWidth) + ".png");
}

// The five languages at the pictures of 1024 by 768, 1280 by 1024 and a 16:9 screen.
INSTANTIATE_TEST_SUITE_P(AllLanguages, CreditsLegibilityTest,
                         testing::Combine(testing::Values(0, 1, 2, 3, 4), testing::Values(1024, 1280, 1200)));

}  // namespace

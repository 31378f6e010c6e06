// The credits (the version line, the lines with their gap at the centre, the scrolling and the
// fades) and the help screen's links.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "ScreenFixture.h"
#include "TestLanguage.h"
#include "ui/AppText.h"
#include "ui/ContextIntro.h"
#include "ui/MenuEntry.h"
#include "ui/MenuItemClose.h"
#include "ui/MenuItemLink.h"
#include "ui/TextLabel.h"
#include "engine/Utilities.h"
#include "menus/ContextCredits.h"
#include "menus/ContextHelp.h"
#include "menus/CreditsList.h"
#include "support/FakePageOpener.h"

namespace {

// A stand-in font narrow enough that no credit line needs a second row: one unit a character.
struct NarrowFont {
    NarrowFont() {
        FontAccess::widthHook = [](FontQuad*, WStringView text) { return float(text.size()); };
    }
    ~NarrowFont() { FontAccess::widthHook = &FakeFont::width; }
};

std::vector<TextLabel*> labels(CreditsList& list) {
    std::vector<TextLabel*> out;
    for (BasicLink* l = list.lines->firstChild; l; l = l->next) out.push_back(static_cast<TextLabel*>(l));
    return out;
}

}  // namespace

TEST_F(ScreenTest, CreditLineKeepsItsGapAtTheCentre) {
    struct Case {
        bool rtl;
        const char16_t* role;
        const char16_t* name;
        const char16_t* text;
        float x;
        bool centred;
    };
    // The stand-in font is 10 units a character: the gap of six spaces spans x - 30 .. x + 30
    // around the centre whatever the lengths.
    const Case cases[] = {
        {false, u"Art", u"Morvane", u"Art      Morvane", -60, false},
        {false, u"Programming and design", u"Us", u"Programming and design      Us", -250, false},
        {false, u"", u"Name", u"      Name", -30, false},
        {false, u"Role", u"", u"Role", 0, true},
        {false, u"", u"", u"", 0, true},
        // Right to left: the name stands left of the gap, the role right of it.
        {true, u"Art", u"Morvane", u"Morvane      Art", -100, false},
        {true, u"", u"Name", u"Name      ", -70, false},
    };
    for (const Case& c : cases) {
        setTestRightToLeft(c.rtl);
        CreditsList list;
        list.addLine(c.role, c.name);
        auto all = labels(list);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0]->text, c.text);
        EXPECT_FLOAT_EQ(all[0]->position.x, c.x) << wideToUtf8(c.text);
        EXPECT_EQ((all[0]->alignment & 0x4) != 0, c.centred) << wideToUtf8(c.text);
        EXPECT_EQ(all[0]->color, 0xFF000000u);
        if (!c.centred) {
            // The middle of the gap: the left part and three spaces from x.
            const WString left = c.rtl ? c.name : c.role;
            EXPECT_FLOAT_EQ(all[0]->position.x + 10.0f * float(left.size() + 3), 0.0f);
        }
        EXPECT_FLOAT_EQ(all[0]->scale.x, 1.0f);
    }
}

TEST(CreditsWrapTest, RowsBreakAtSpacesAndLongWordsBetweenCharacters) {
    struct Case {
        const char16_t* text;
        size_t room;  // characters a row may hold
        std::vector<WString> rows;
    };
    const Case cases[] = {
        {u"", 5, {u""}},
        {u"short", 5, {u"short"}},
        {u"one two three", 7, {u"one two", u"three"}},
        {u"one two three", 6, {u"one", u"two", u"three"}},
        // A word wider than a row is cut where the row is full.
        {u"abcdefghij xy", 4, {u"abcd", u"efgh", u"ij", u"xy"}},
        {u"ab abcdefgh", 4, {u"ab", u"abcd", u"efgh"}},
        // A no-break space holds its neighbours together.
        {u"Merci !\u00a0ok", 6, {u"Merci", u"!\u00a0ok"}},
        // Spaces inside a row stay; a row starts with no space and ends with none where it breaks.
        {u"a  b", 4, {u"a  b"}},
        {u"abc  de", 4, {u"abc", u"de"}},
    };
    for (const Case& c : cases) {
        const auto rows = CreditsList::wrap(c.text, [&](const WString& row) { return row.size() <= c.room; });
        EXPECT_EQ(rows, c.rows) << wideToUtf8(c.text) << " in " << c.room;
    }
}

TEST_F(ScreenTest, CreditLineTooLongForItsRoomGoesOnInTheRowsBelowAtItsSize) {
    // The picture is 800 wide; each side keeps 20 units from its edge, clear of it: 380 units of
    // room, 35 characters of the stand-in font after or before the three spaces of the half gap;
    // a centred line has 760 units.
    struct Row {
        WString text;
        float x;
    };
    struct Case {
        bool rtl;
        WString role, name;
        std::vector<Row> rows;
        bool centred;
    };
    const WString fox = u"The quick brown fox jumps over the lazy dog and keeps on running";
    const WString word50(50, u'n');
    const WString longRole = u"Programming, art, music, sound and everything else";
    const Case cases[] = {
        {false, u"Ab", fox,
         {{u"Ab      The quick brown fox jumps over the", -50}, {u"      lazy dog and keeps on running", -30}}, false},
        {false, u"", fox, {{u"      The quick brown fox jumps over the", -30}, {u"      lazy dog and keeps on running", -30}}, false},
        {false, u"Ab", word50, {{u"Ab      " + WString(35, u'n'), -50}, {u"      " + WString(15, u'n'), -30}}, false},
        // The role's rows end at the gap.
        {false, longRole, u"Cd",
         {{u"Programming, art, music, sound and      Cd", -370}, {u"everything else      ", -180}}, false},
        // Right to left: the name's rows end at the gap, the role starts after it.
        {true, u"Ab", fox,
         {{u"The quick brown fox jumps over the      Ab", -370}, {u"lazy dog and keeps on running      ", -320}}, false},
        // A line that fits keeps one row.
        {false, u"Ab", WString(35, u'n'), {{u"Ab      " + WString(35, u'n'), -50}}, false},
        {false, WString(20, u'x') + u" " + WString(59, u'y'), u"",
         {{WString(20, u'x'), 0}, {WString(59, u'y'), 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wideToUtf8(c.role + u" / " + c.name));
        setTestRightToLeft(c.rtl);
        CreditsList list;
        list.addLine(c.role, c.name);
        auto all = labels(list);
        ASSERT_EQ(all.size(), c.rows.size());
        for (size_t k = 0; k < all.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(all[k]->text, c.rows[k].text);
            EXPECT_FLOAT_EQ(all[k]->position.x, c.rows[k].x);
            // Every row at the font's own size, one line below the last, inside the room.
            EXPECT_EQ(all[k]->scale.x, 1.0f);
            EXPECT_EQ(all[k]->scale.y, 1.0f);
            EXPECT_FLOAT_EQ(all[k]->position.y, -240.0f - 23.0f * float(k));
            EXPECT_EQ((all[k]->alignment & 0x4) != 0, c.centred);
            const float w = 10.0f * float(all[k]->text.size());
            const float left = c.centred ? -w / 2.0f : all[k]->position.x;
            EXPECT_GE(left, -380.0f);
            EXPECT_LE(left + w, 380.0f);
        }
        // The next line goes below the last row.
        EXPECT_FLOAT_EQ(list.nextLineY, -240.0f - 23.0f * float(all.size()));
    }
    setTestRightToLeft(false);
}

TEST_F(ScreenTest, CreditLinesStackDownFromTheBottomEdge) {
    CreditsList list;
    EXPECT_FLOAT_EQ(list.nextLineY, -240.0f);
    list.addHeading(u"Title");
    list.addLine(u"A", u"B");
    list.addLine(u"", u"");
    auto all = labels(list);
    ASSERT_EQ(all.size(), 3u);
    // 1.15 line heights each (the stand-in font's line is 20 units high).
    EXPECT_FLOAT_EQ(all[0]->position.y, -240.0f);
    EXPECT_FLOAT_EQ(all[1]->position.y, -263.0f);
    EXPECT_FLOAT_EQ(all[2]->position.y, -286.0f);
    EXPECT_FLOAT_EQ(list.nextLineY, -309.0f);
    EXPECT_EQ(all[0]->color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(all[0]->position.x, 0.0f);
}

TEST_F(ScreenTest, CreditsFillInOrder) {
    const NarrowFont narrow;
    CreditsList list;
    list.fill();
    std::vector<WString> expected = {AppText::text(u"VESK"), AppText::text(u"COPYRIGHT"), u""};
    auto pair = [](int i) {
        return AppText::text(format(u"CREDITS%dA", i).c_str()) + u"      " + AppText::text(format(u"CREDITS%dB", i).c_str());
    };
    for (int i = 1; i <= 5; ++i) expected.push_back(pair(i));
    for (int i = 6; i <= 8; ++i) expected.push_back(u"      " + AppText::text(format(u"CREDITS%dB", i).c_str()));
    expected.push_back(pair(10));
    for (int i = 11; i <= 45; ++i) expected.push_back(u"      " + AppText::text(format(u"CREDITS%dB", i).c_str()));
    auto all = labels(list);
    ASSERT_EQ(all.size(), expected.size());
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->text, expected[i]) << i;
    for (TextLabel* l : all) EXPECT_NE(l->text, AppText::text(u"CREDITS"));
}

TEST(CreditsFadeTest, AlphaFadesInAtTheBottomAndOutAtTheTop) {
    struct Case {
        float y;
        int alpha;
    };
    // Top 240, bottom -240.
    const Case cases[] = {{300, 0},  {240, 0},  {215, 127}, {190, 255}, {0, 255},
                          {-140, 255}, {-170, 127}, {-200, 0}, {-230, 0}, {-400, 0}};
    for (const Case& c : cases) EXPECT_EQ(CreditsList::lineAlpha(c.y, 240.0f, -240.0f), c.alpha) << c.y;
}

TEST_F(ScreenTest, CreditLinesRiseAndAreDeletedPastTheTop) {
    auto* list = new CreditsList();
    list->addLine(u"Role", u"");
    list->addLine(u"Other", u"");
    auto* first = labels(*list)[0];
    stack->pushContext(list);
    // 30 units a second at 1/60 s a frame: half a unit a frame.
    tick();
    EXPECT_FLOAT_EQ(first->position.y, -239.5f);
    EXPECT_TRUE(first->bHidden);
    // Into the picture: opaque in the middle.
    first->position.y = 0.0f;
    tick();
    EXPECT_FALSE(first->bHidden);
    EXPECT_EQ(first->color >> 24, 255u);
    EXPECT_EQ(first->color & 0x00FFFFFFu, 0u);
    // 64 units above the top edge it is marked, and the next walk deletes it.
    first->position.y = 240.0f + 63.8f;
    tick();
    ASSERT_EQ(labels(*list).size(), 2u);
    EXPECT_TRUE(first->bDead);
    tick();
    auto left = labels(*list);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->text, u"Other");
}

TEST_F(ScreenTest, CreditsScreenEndsAfterSixtySixSecondsOrOnTheSkipKey) {
    auto* credits = [] {
        const NarrowFont narrow;
        return new ContextCredits();
    }();
    EXPECT_TRUE(credits->bDeleteWhenDone);
    EXPECT_TRUE(credits->bAnyKeyCloses);
    EXPECT_DOUBLE_EQ(credits->timeLimit, 66.0);
    // Its own picture, not the shared one, with one more glide of the camera.
    ASSERT_NE(credits->pBackdrop, nullptr);
    EXPECT_EQ(credits->pPreHook, credits->pBackdrop);
    EXPECT_NE(credits->pPreHook, application->pContextIntro);
    EXPECT_EQ(credits->pVersionLabel->text, format(u"%s %dx", getVersionLine(), qel->hq2x));
    EXPECT_FLOAT_EQ(credits->pVersionLabel->position.x, 396.0f);
    EXPECT_FLOAT_EQ(credits->pVersionLabel->position.y, -238.0f);
    EXPECT_EQ(credits->pVersionLabel->alignment, 0x28);
    EXPECT_EQ(credits->pVersionLabel->color, 0xFF000000u);
    EXPECT_EQ(credits->pList->lines->countChildren(), 47);
    push(credits);
    qel->maxFrameDelta = 1.0;
    qel->frameTimer.frameTime = 1.0;
    for (int i = 0; i < 65; ++i) tick();
    EXPECT_EQ(stack->getTopContext(), credits);
    tick();
    tick();
    EXPECT_EQ(stack->getTopContext(), nullptr);

    qel->frameTimer.frameTime = 1.0 / 60.0;
    auto* again = new ContextCredits();
    push(again);
    keys({57});
    tick();
    keys({});
    tick();
    EXPECT_EQ(stack->getTopContext(), nullptr);
}

// Lines that go on in a second row make the list longer than the screen's 66 seconds of scrolling:
// the screen stays until its last row has risen past the top and is gone, and not longer. Ended at
// 66 seconds, it would cut off the last credit lines before they were read.
TEST_F(ScreenTest, CreditsScreenStaysUntilItsLastRowHasPassed) {
    auto* credits = new ContextCredits();
    // The stand-in font's 10 units a character wrap the longer lines.
    const auto all = labels(*credits->pList);
    ASSERT_GT(all.size(), 47u);
    const float lastY = all.back()->position.y;
    // 30 units a second from there to 64 units past the top edge.
    const double passing = (240.0 + 64.0 - lastY) / 30.0;
    ASSERT_GT(passing, 66.0);
    EXPECT_NEAR(credits->timeLimit, passing, 1e-3);
    push(credits);
    qel->maxFrameDelta = 1.0;
    qel->frameTimer.frameTime = 0.5;
    const int ticks = int(passing / 0.5);
    for (int i = 1; i < ticks; ++i) tick();
    ASSERT_EQ(stack->getTopContext(), credits);
    EXPECT_GT(credits->pList->lines->countChildren(), 0);
    tick();
    tick();
    tick();
    EXPECT_EQ(stack->getTopContext(), nullptr);
}

TEST_F(ScreenTest, HelpLayoutAndLinks) {
    setenv("VESK_MAKER_HOST", "help.example:8080", 1);
    ContextHelp help;
    unsetenv("VESK_MAKER_HOST");
    EXPECT_TRUE(help.bDeleteWhenDone);
    EXPECT_EQ(help.pTitle->text, AppText::text(u"HELPTITLE"));
    EXPECT_FLOAT_EQ(help.pTitle->position.y, 200.0f);
    struct Case {
        MenuItemButton* item;
        float x, y;
        const char16_t* caption;
    };
    const Case cases[] = {{help.pDocumentationButton, 0, 50, u"DOCUMENTATION"},
                          {help.pOnlineHelpButton, 0, 0, u"ONLINEHELP"},
                          {help.pBackButton, -305, -200, u"BACK"}};
    BasicLink* entry = help.navigation.firstChild;
    for (const Case& c : cases) {
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(static_cast<MenuEntry*>(entry)->getItem(), c.item);
        EXPECT_FLOAT_EQ(c.item->position.x, c.x);
        EXPECT_FLOAT_EQ(c.item->position.y, c.y);
        EXPECT_EQ(c.item->caption, AppText::text(c.caption));
        entry = entry->next;
    }
    EXPECT_EQ(help.pDocumentationButton->hint, AppText::text(u"DOCUMENTATIONHINT"));
    EXPECT_EQ(help.pOnlineHelpButton->hint, AppText::text(u"ONLINEHELPHINT"));
    EXPECT_EQ(help.pOnlineHelpButton->url, u"http://help.example:8080/vesk/onlinehelp.php");
    EXPECT_FLOAT_EQ(help.pBackButton->frameWidth, 160.0f);
}

TEST_F(ScreenTest, DocumentationIsTheManualBesideTheProgramWhateverTheCurrentFolder) {
    const WString beside = getProgramFolder() + u"/readme.htm";
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
    ASSERT_EQ(chdir("/"), 0);
    auto* help = new ContextHelp();
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(help->pDocumentationButton->url, beside);
    EXPECT_EQ(beside[0], u'/');
    // The build writes the manual there.
    EXPECT_TRUE(fileExists(beside));
    const FakePageOpener opener;
    push(help);
    tap(0, 50);
    EXPECT_EQ(application->pendingUrl, beside);
    EXPECT_TRUE(stack->bQuit);
}

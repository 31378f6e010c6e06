// Text from a server reaches the fonts and the log without control characters.

#include <gtest/gtest.h>

#include <string>

#include "ui/FakeFont.h"
#include "ui/MessageViewer.h"
#include "engine/ByteBuffer.h"
#include "menus/ServerText.h"

TEST(ServerText, ControlCharactersAreDroppedAndTabsBecomeBlanks) {
    struct Case {
        WString in;
        WString out;
    } cases[] = {
        {u"plain text", u"plain text"},
        {u"a\tb", u"a b"},
        {u"\x1e{ff0000}red", u"{ff0000}red"},
        {WString(u"nul\0here", 8), u"nulhere"},
        {u"bell\x07 esc\x1b del\x7f c1\x85\x9f end", u"bell esc del c1 end"},
        {u"\u00a0\u00e9\u65e5\U0001F600~", u"\u00a0\u00e9\u65e5\U0001F600~"},
        {u"", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(ServerText::clean(c.in), c.out) << wideToUtf8(c.out);
}

TEST(ServerText, ReplyIsSplitIntoCleanLines) {
    struct Case {
        std::string reply;
        std::vector<WString> lines;
    } cases[] = {
        {"one\r\ntwo\nthree", {u"one", u"two", u"three"}},
        {"\xef\xbb\xbfwith mark\r\n", {u"with mark"}},
        {"lone\rcarriage\n\n", {u"lonecarriage", u""}},
        {"tab\there\x1e!\n", {u"tab here!"}},
        {"caf\xc3\xa9", {u"caf\u00e9"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServerText::lines(ByteBuffer(c.reply.data(), int(c.reply.size()))), c.lines) << c.reply;
    }
}

TEST(ServerText, LastLinesAreTheEndOfTheReplysLines) {
    const std::string utf16("\xff\xfe" "a\0\n\0b\0", 8);
    struct Case {
        std::string reply;
        size_t count;
        std::vector<WString> lines;
        size_t before;
    } cases[] = {
        {"one\r\ntwo\nthree", 2, {u"two", u"three"}, 1},
        {"one\r\ntwo\nthree", 3, {u"one", u"two", u"three"}, 0},
        {"one\r\ntwo\nthree", 9, {u"one", u"two", u"three"}, 0},
        {"one\r\ntwo\nthree", 0, {}, 3},
        {"one\ntwo\n", 1, {u"two"}, 1},
        {"a\n\n", 1, {u""}, 1},
        {"\n", 1, {u""}, 0},
        {"\nb", 1, {u"b"}, 1},
        {"", 4, {}, 0},
        {"\xef\xbb\xbfx\ny", 1, {u"y"}, 1},
        {"\xef\xbb\xbfx\ny", 2, {u"x", u"y"}, 0},
        {utf16, 1, {u"b"}, 1},
        {"x\n\x1e{ff0000}red\ttab\r\n", 1, {u"{ff0000}red tab"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reply) + " count " + std::to_string(c.count));
        const ServerText::Tail tail = ServerText::lastLines(ByteBuffer(c.reply.data(), int(c.reply.size())), c.count, 1000);
        EXPECT_EQ(tail.lines, c.lines);
        EXPECT_EQ(tail.before, c.before);
    }
}

// A line keeps its last characters, counted as they are shown: control characters take no room,
// and a surrogate pair is never cut in two.
TEST(ServerText, ALongLineKeepsItsLastCharacters) {
    const WString smile = u"\U0001F600";
    struct Case {
        WString text;
        size_t longest;
        WString kept;
    } cases[] = {
        {u"abcdefgh", 5, u"defgh"},
        {u"abcde", 5, u"abcde"},
        {u"ab", 5, u"ab"},
        {u"abc\x01\x02" u"de", 4, u"bcde"},
        {u"\x01\x02\x03" u"ab", 2, u"ab"},
        {u"a\tb", 2, u" b"},
        {u"a" + smile + u"bc", 4, smile + u"bc"},
        {u"a" + smile + u"bc", 3, u"bc"},
        {u"abc", 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wideToUtf8(c.text) + " longest " + std::to_string(c.longest));
        EXPECT_EQ(ServerText::lastChars(c.text, c.longest), c.kept);
    }
}

// What the player sees of a reply is what adding each of its lines to the viewer shows, however
// few of them are built and wrapped.
TEST(ServerText, ShowingAReplyLeavesTheViewerAsAddingEveryLineWould) {
    FakeFont font;
    std::string manyShort;
    for (int i = 0; i < 20000; ++i) manyShort += i % 7 ? "a\n" : "b\r\n";
    manyShort += "last\n";
    std::string wrapped;
    for (int i = 0; i < 30; ++i) wrapped += "line " + std::to_string(i) + ": " + std::string(60, 'x') + " " + std::string(150, 'y') + " end\n";
    std::string nine;
    for (int i = 1; i <= 9; ++i) nine += "line " + std::to_string(i) + "\n";
    // As many characters as nine lines of 790 units hold at one unit a character.
    std::string longestWords;
    for (int i = 0; longestWords.size() < 7110; ++i) longestWords += "w" + std::to_string(i * 37 % 1000) + " ";
    longestWords.resize(7110);
    struct Case {
        const char* what;
        std::string reply;
    } cases[] = {
        {"fewer lines than the viewer holds", "one\ntwo\n"},
        {"as many as it holds", nine},
        {"one more", "zero\n" + nine},
        {"thousands of short lines", manyShort},
        {"wrapped lines", wrapped},
        {"blank lines at the end", wrapped + "\n\n\n"},
        {"a wrapped line before blank ones", "a\n" + std::string(300, 'w') + "\n\n\n\n\n\n\n\n"},
        {"a line as long as the viewer can show", "first\n" + longestWords},
        {"marks and control characters", "x\n\x1e{ff0000}red\ttab\r\nnul\x01\n"},
        {"an empty reply", ""},
        {"nothing but a line break", "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ByteBuffer reply(c.reply.data(), int(c.reply.size()));
        MessageViewer each, shown;
        for (MessageViewer* v : {&each, &shown}) v->addMessage(u"before");
        for (const WString& line : ServerText::lines(reply)) each.addMessage(line);
        ServerText::show(reply, shown);
        EXPECT_EQ(shown.lines, each.lines);
    }
}

// A line longer than the viewer could hold even at one unit a character shows its end: the
// viewer's lines are full and end with the line's last characters.
TEST(ServerText, ALineLongerThanTheViewerCanHoldShowsItsEnd) {
    FakeFont font;
    std::string word;
    for (int i = 0; i < 100000; ++i) word += char('a' + i % 26);
    std::string words;
    for (int i = 0; words.size() < 100000; ++i) words += "w" + std::to_string(i) + " ";
    words += "last";
    for (const std::string& line : {word, words}) {
        const std::string reply = "first\n" + line;
        MessageViewer viewer;
        ServerText::show(ByteBuffer(reply.data(), int(reply.size())), viewer);
        ASSERT_EQ(int(viewer.lines.size()), viewer.maxLines);
        std::string joined;
        for (const WString& entry : viewer.lines) {
            EXPECT_FALSE(entry.empty());
            joined += wideToUtf8(entry);
        }
        EXPECT_TRUE(line.ends_with(wideToUtf8(viewer.lines.back())));
        if (line == word) {
            // Cut by the width alone: the lines together are the word's end.
            EXPECT_EQ(joined, line.substr(line.size() - joined.size()));
            EXPECT_EQ(joined.size(), size_t(viewer.maxLines) * 79);
        }
    }
}

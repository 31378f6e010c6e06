#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/Text.h"

namespace {

struct FormatCase {
    const char16_t* expected;
    WString actual;
};

TEST(Format, ConversionsFlagsAndWidths) {
    const WString wide = u"Zo\u00eb";
    const FormatCase cases[] = {
        {u"a=b", format(u"%s=%s", u"a", WString(u"b"))},
        {u"100%", format(u"%d%%", 100)},
        {u"[  Zo\u00eb]", format(u"[%5s]", wide)},
        {u"[Zo\u00eb  ]", format(u"[%-5s]", wide)},
        {u"[Zo]", format(u"[%.2s]", wide)},
        {u"narrow \u00e9", format(u"narrow %hs", "\xC3\xA9")},
        {u"-42", format(u"%d", -42)},
        {u"+42", format(u"%+d", 42)},
        {u"00042", format(u"%05d", 42)},
        {u"-0042", format(u"%05d", -42)},
        {u"   42", format(u"%5d", 42)},
        {u"42   |", format(u"%-5d|", 42)},
        {u"007", format(u"%.3d", 7)},
        {u"", format(u"%.0d", 0)},
        {u"4294967295", format(u"%u", -1)},
        {u"-1", format(u"%d", 0xFFFFFFFFu)},
        {u"ffffffff", format(u"%x", -1)},
        {u"000000ab", format(u"%08x", 0xAB)},
        {u"9223372036854775807", format(u"%lld", std::numeric_limits<int64_t>::max())},
        {u"-9223372036854775808", format(u"%I64d", std::numeric_limits<int64_t>::min())},
        {u"18446744073709551615", format(u"%llu", std::numeric_limits<uint64_t>::max())},
        {u"1ffffffff", format(u"%I64x", 0x1FFFFFFFFLL)},
        {u"3.14", format(u"%.2f", 3.14159)},
        {u"0.50000000", format(u"%.8lf", 0.5)},
        {u"-0.000", format(u"%.3f", -0.0001)},
        {u"1.000000e+06", format(u"%e", 1e6)},
        {u"1e+06", format(u"%g", 1e6)},
        {u"0.0001", format(u"%g", 0.0001)},
        {u"123457", format(u"%g", 123456.7)},
        {u"  2.5", format(u"%5.1f", 2.5)},
        {u"inf", format(u"%f", std::numeric_limits<double>::infinity())},
        {u"x", format(u"%c", u'x')},
        {u"  9", format(u"%*d", 3, 9)},
        {u"1,234", format(u"%d,%03d", 1, 234)},
    };
    for (const auto& c : cases) EXPECT_EQ(WString(c.expected), c.actual);
}

// Every "%s" of a format is read as a wide string, also the one that a second percent sign
// begins: two percent signs followed by s print a percent sign, l and s.
TEST(Format, TwoPercentSignsFollowedBySPrintPercentLS) {
    EXPECT_EQ(u"%ls", format(u"%%s"));
    EXPECT_EQ(u"100%ls", format(u"%d%%s", 100));
    EXPECT_EQ(u"%ls and %ls", format(u"%%s and %%s"));
    // A "%s" behind a percent sign that is itself escaped is a conversion as always.
    EXPECT_EQ(u"%x", format(u"%%%s", u"x"));
    EXPECT_EQ(u"%%ls", format(u"%%%%s"));
    // Other escapes are unchanged.
    EXPECT_EQ(u"%d %", format(u"%%d %%"));
}

// C's own text of one conversion, as long as it is.
template <class T>
std::string cText(const char* fmt, T value) {
    const int n = std::snprintf(nullptr, 0, fmt, value);
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), fmt, value);
    text.resize(static_cast<size_t>(n));
    return text;
}

TEST(Format, NumbersGiveCsTextAtAnyWidthAndPrecision) {
    struct DoubleCase {
        const char* fmt;
        double value;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const DoubleCase doubles[] = {
        {"%.100f", 1e300},   {"%f", DBL_MAX},        {"%.340f", DBL_MAX},   {"%.400f", -DBL_MAX},  {"%.1100f", DBL_MIN},
        {"%.760e", 4.9e-324}, {"%.400E", DBL_MAX},   {"%.1000g", 0.1},      {"%.400g", 1e300},     {"%.800G", DBL_MIN},
        {"%.20f", 0.1},      {"%.17g", 0.1},         {"%.15g", 0.1},        {"%#.0g", 1.0},        {"%#g", 100.0},
        {"%#.3g", 1e6},      {"%#.0e", 3.0},         {"%#.0f", 3.0},        {"%g", 1e-5},          {"%g", 9.9999995},
        {"%g", 0.0},         {"%G", 1e-10},          {"%+.3e", 12345.678},  {"% f", 2.0},          {"%-12.4f|", -1.5},
        {"%012.3f", -3.5},   {"%012f", inf},         {"%-8F|", inf},        {"%5.0f", 2.5},        {"%.2f", 0.125},
        {"%.0e", 15.0},      {"%f", nan},            {"%f", -nan},          {"%+E", nan},          {"%e", -0.0},
        {"%300.2f", 1.0},    {"%-300.2e|", 1.0},     {"%lf", 1e15},         {"%.0f", 0.5},         {"%.0f", 1.5},
    };
    for (const DoubleCase& c : doubles) {
        SCOPED_TRACE(c.fmt);
        const std::string expected = cText(c.fmt, c.value);
        EXPECT_EQ(wideToUtf8(format(utf8ToWide(c.fmt), c.value)), expected) << expected.size() << " characters";
    }

    struct IntCase {
        const char* fmt;
        int32_t value;
    };
    const IntCase ints[] = {
        {"%.100d", 7}, {"%-+8d|", 42}, {"% 05d", 42},  {"%#o", 8},      {"%#.0o", 0},     {"%#x", 0},      {"%#X", 255},
        {"%#010x", 255}, {"%.0x", 0},  {"%10.4x", 171}, {"%o", -1},     {"%u", -5},       {"%-+.5d|", -3}, {"%+5d", 0},
        {"%400d", -12}, {"%.400u", 9},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.fmt);
        EXPECT_EQ(wideToUtf8(format(utf8ToWide(c.fmt), c.value)), cText(c.fmt, c.value));
    }
    for (const char* fmt : {"%lld", "%+30lld", "%.25lld", "%llx", "%#llo"})
        for (long long v : {std::numeric_limits<long long>::min(), -1LL, 0LL, std::numeric_limits<long long>::max()}) {
            SCOPED_TRACE(fmt);
            EXPECT_EQ(wideToUtf8(format(utf8ToWide(fmt), static_cast<int64_t>(v))), cText(fmt, v));
        }

    // Widths and precisions taken from the arguments, negative ones included.
    EXPECT_EQ(format(u"%*d|", -5, 42), u"42   |");
    EXPECT_EQ(format(u"%.*f", -1, 2.5), u"2.500000");
    EXPECT_EQ(format(u"%*.*e", 12, 2, 1234.5), u"    1.23e+03");
    EXPECT_EQ(format(u"%.*d", 300, 1).size(), 300u);
}

// Output is at most 65,535 characters: a width or precision beyond it, from the format or from
// an argument, gives the placeholder even where C's text would be short (%g, %s).
TEST(Format, WidthsAndPrecisionsBeyondTheOutputLimitGiveThePlaceholder) {
    const WString failures[] = {
        format(u"%.65535f", 1.0),   format(u"%.65536f", 1.0),   format(u"%.70000g", 0.5),
        format(u"%.*f", 70000, 1.0), format(u"%*d", -2147483647 - 1, 1), format(u"%*d", 70000, 1),
        format(u"%.*e", 2147483647, 1.0),
    };
    for (const WString& f : failures) EXPECT_EQ(u"<XXX>", f);
    // Just inside the limit.
    EXPECT_EQ(format(u"%.65533f", 1.0).size(), 65535u);
    EXPECT_EQ(format(u"%.65535g", 0.5), u"0.5");
}

TEST(Format, SixtyFourBitLengthsAreNotCutAndThirtyTwoBitOnesAre) {
    EXPECT_EQ(u"0", format(u"%lu", 4294967296LL));
    EXPECT_EQ(u"4294967296", format(u"%llu", 4294967296LL));
    EXPECT_EQ(u"0X1F", format(u"%#X", 31));
}

TEST(Format, FailuresGiveThePlaceholder) {
    const WString failures[] = {
        format(u"%d"),                        // missing argument
        format(u"%d", u"text"),               // wrong kind
        format(u"%s", 5),                     // wrong kind
        format(u"%q", 1),                     // unknown conversion
        format(u"50%"),                       // dangling percent
        format(u"%70000d", 1),                // too wide
    };
    for (const WString& f : failures) EXPECT_EQ(u"<XXX>", f);
}

TEST(Format, OutputLimit) {
    const WString big(65535, u'a');
    EXPECT_EQ(big, format(u"%s", big));
    EXPECT_EQ(u"<XXX>", format(u"%s!", big));
    WString out = u"old";
    formatTo(out, u"%s%s", big, u"b");
    EXPECT_EQ(u"<XXX>", out);
}

TEST(Format, NullWideStringPrintsNull) {
    const char16_t* none = nullptr;
    EXPECT_EQ(u"(null)", format(u"%s", none));
}

TEST(Scan, NumbersAsScanfReadsThem) {
    int32_t i = 0;
    EXPECT_TRUE(scanInt(u"  -12abc", i));
    EXPECT_EQ(-12, i);
    EXPECT_TRUE(scanInt(u"+7", i));
    EXPECT_EQ(7, i);
    EXPECT_FALSE(scanInt(u"abc", i));
    EXPECT_FALSE(scanInt(u"", i));
    EXPECT_TRUE(scanInt(u"99999999999", i));
    EXPECT_EQ(std::numeric_limits<int32_t>::max(), i);
    double d = 0;
    EXPECT_TRUE(scanDouble(u" 0.50000000", d));
    EXPECT_EQ(0.5, d);
    EXPECT_TRUE(scanDouble(u"-1e3x", d));
    EXPECT_EQ(-1000.0, d);
    EXPECT_FALSE(scanDouble(u"x1", d));
    uint32_t h = 0;
    EXPECT_TRUE(scanHex(u"ff00ff00", h));
    EXPECT_EQ(0xff00ff00u, h);
    EXPECT_TRUE(scanHex(u"0x1A", h));
    EXPECT_EQ(0x1Au, h);
}

TEST(Utf8, KnownEncodings) {
    EXPECT_EQ("\xE2\x82\xAC", wideToUtf8(u"\u20AC"));
    EXPECT_EQ(u"\u20AC", utf8ToWide("\xE2\x82\xAC"));
    EXPECT_EQ("\xC3\xA9", wideToUtf8(u"\u00e9"));
    EXPECT_EQ("A", wideToUtf8(u"A"));
}

TEST(Utf8, SurrogatePairsRoundTripAsFourBytes) {
    const WString snowman_and_emoji = u"\u2603\U0001F682";
    const std::string utf8 = wideToUtf8(snowman_and_emoji);
    EXPECT_EQ("\xE2\x98\x83\xF0\x9F\x9A\x82", utf8);
    EXPECT_EQ(snowman_and_emoji, utf8ToWide(utf8));
}

// What is written is well-formed UTF-8 that reads back: a lone surrogate (no character on its own)
// is written as U+FFFD, never as the encoded surrogate that no reader takes.
TEST(Utf8, LoneSurrogatesAreWrittenAsReplacementCharacters) {
    const WString lone = u"a\xD800" u"b\xDC00";
    EXPECT_EQ("a\xEF\xBF\xBD" "b\xEF\xBF\xBD", wideToUtf8(lone));
    EXPECT_EQ(u"a\xFFFD" u"b\xFFFD", utf8ToWide(wideToUtf8(lone)));
}

// Only well-formed sequences are decoded: an overlong form would let "a\xC0\xAF" "b" read as "a/b",
// and encoded surrogates or code points past U+10FFFF are no characters. Each of their bytes
// becomes U+FFFD; the first and last characters of each length decode.
TEST(Utf8, OnlyWellFormedSequencesAreDecoded) {
    struct Case {
        const char* what;
        std::string bytes;
        WString expected;
    } cases[] = {
        {"overlong slash, two bytes", "a\xC0\xAF" "b", u"a\xFFFD\xFFFD" "b"},
        {"overlong NUL, two bytes", "\xC0\x80", u"\xFFFD\xFFFD"},
        {"overlong U+007F, two bytes", "\xC1\xBF", u"\xFFFD\xFFFD"},
        {"overlong slash, three bytes", "\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},
        {"overlong U+07FF, three bytes", "\xE0\x9F\xBF", u"\xFFFD\xFFFD\xFFFD"},
        {"overlong slash, four bytes", "\xF0\x80\x80\xAF", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"overlong U+FFFF, four bytes", "\xF0\x8F\xBF\xBF", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"encoded high surrogate", "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
        {"encoded low surrogate", "\xED\xBF\xBF", u"\xFFFD\xFFFD\xFFFD"},
        {"encoded surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", WString(6, u'\xFFFD')},
        {"U+110000", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", WString(5, u'\xFFFD')},
        {"lead F5", "\xF5\x80\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"U+0080 and U+07FF", "\xC2\x80\xDF\xBF", u"\u0080\u07FF"},
        {"U+0800 and U+FFFF", "\xE0\xA0\x80\xEF\xBF\xBF", u"\u0800\uFFFF"},
        {"U+D7FF and U+E000 beside the surrogates", "\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
        {"U+10000 and U+10FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", u"\U00010000\U0010FFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> exact(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(c.expected, utf8ToWide(std::string_view(exact.data(), exact.size())));
    }
}

// A path is bytes: whatever they are, the path taken from the system goes back to it as the same
// bytes, and what is shown of it is well-formed UTF-8 with U+FFFD for what is no text.
TEST(Utf8, SystemPathsKeepTheirBytes) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"Latin-1 byte", "/home/jos\xE9/.local", "/home/jos\xEF\xBF\xBD/.local"},
        {"overlong slash", "/data/a\xC0\xAF" "b", "/data/a\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
        {"lone continuation byte", "/data/\x80x", "/data/\xEF\xBF\xBDx"},
        {"encoded surrogate", "/data/\xED\xB3\xA9", "/data/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"UTF-8 of U+FFFD itself", "/data/jos\xEF\xBF\xBD", "/data/jos\xEF\xBF\xBD"},
        {"valid UTF-8", "/data/Jos\xC3\xA9 \xE2\x82\xAC", "/data/Jos\xC3\xA9 \xE2\x82\xAC"},
        {"four-byte sequence", "/data/\xF0\x9F\x9A\x82", "/data/\xF0\x9F\x9A\x82"},
        {"cut-off sequence at the end", "/data/\xE2\x82", "/data/\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"every high byte", [] {
             std::string all;
             for (int b = 0x80; b <= 0xFF; ++b) all.push_back(static_cast<char>(b));
             return all;
         }(),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WString path = systemPathToWide(c.bytes);
        EXPECT_EQ(c.bytes, wideToSystemPath(path));
        EXPECT_EQ(c.bytes, wideToSystemPath(systemPathToWide(wideToSystemPath(path))));
        if (!c.shown.empty()) {
            EXPECT_EQ(c.shown, wideToUtf8(path));
        }
    }
    // A path that is text is the text.
    EXPECT_EQ(u"/data/Jos\u00e9", systemPathToWide("/data/Jos\xC3\xA9"));
    // Two different folders stay two different paths.
    EXPECT_NE(systemPathToWide("/data/jos\xE9"), systemPathToWide("/data/jos\xEF\xBF\xBD"));
}

TEST(Utf8, MalformedInputNeverReadsPastTheEnd) {
    struct Case {
        std::string bytes;
        WString expected;
    } cases[] = {
        {"\xE2\x82", u"\xFFFD\xFFFD"},             // cut-off three-byte sequence
        {"\xF0\x9F\x9A", u"\xFFFD\xFFFD\xFFFD"},   // cut-off four-byte sequence
        {"\xC3", u"\xFFFD"},                       // lead byte at the very end
        {"\x80" "a", u"\xFFFD" "a"},               // stray continuation byte
        {"\xFF", u"\xFFFD"},
        {std::string("a\0b", 3), WString(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        // A heap copy of exactly the input's size lets AddressSanitizer see any over-read.
        std::vector<char> exact(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(c.expected, utf8ToWide(std::string_view(exact.data(), exact.size())));
    }
}

TEST(TextHelpers, SplitLines) {
    using Lines = std::vector<WString>;
    EXPECT_EQ((Lines{u"a", u"b"}), splitLines(u"a\r\nb\n"));
    EXPECT_EQ((Lines{u""}), splitLines(u"\n"));
    EXPECT_EQ(Lines{}, splitLines(u""));
    EXPECT_EQ((Lines{u"a", u"", u"b"}), splitLines(u"a\r\n\r\nb"));
    EXPECT_EQ((Lines{u"a\r"}), splitLines(u"a\r"));
    EXPECT_EQ((Lines{u"a"}), splitLines(u"a\n"));
}

TEST(TextHelpers, TrimReplaceAndFileName) {
    WString t = u" \t\r\n ";
    trim(t);
    EXPECT_EQ(u"", t);
    t = u"\t key = value \r\n";
    trim(t);
    EXPECT_EQ(u"key = value", t);

    WString r = u"aaa";
    replaceAll(r, u"a", u"aa");
    EXPECT_EQ(u"aaaaaa", r);
    r = u"%s and %s";
    replaceAll(r, u"%s", u"%ls");
    EXPECT_EQ(u"%ls and %ls", r);

    EXPECT_EQ(u"", getFileName(u"dir/"));
    EXPECT_EQ(u"", getFileName(u"dir\\"));
    EXPECT_EQ(u"name.txt", getFileName(u"name.txt"));
    EXPECT_EQ(u"b.tga", getFileName(u"c:\\a/b.tga"));
}

}  // namespace

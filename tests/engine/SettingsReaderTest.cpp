// The one reader of settings' numbers: what each kind of value in the player's file gives, what
// the file holds afterwards, and what standard error says.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "engine/MemoryIniFile.h"
#include "engine/SettingsReader.h"
#include "engine/Utilities.h"
#include "support/ChildChecks.h"
#include "support/TestFolder.h"

namespace {

// One read of key "k" in section "S" of a settings file of its own.
struct Outcome {
    double value;
    std::string saved;  // the key's text afterwards
    std::string said;   // standard error
    std::string path;
};

using Read = std::function<double(SettingsReader&)>;

// 'text' null: the key is missing.
Outcome readOnce(const char* text, const Read& read) {
    TestFolder folder("settings-reader");  // a file of its own: said once per file and key
    Outcome out;
    out.path = folder.file("VeskDiruzuri.cfg");
    MemoryIniFile file(utf8ToWide(out.path));
    if (text) file.setString(u"S", u"k", utf8ToWide(text));
    ChildStderr capture;
    SettingsReader reader(&file, u"S");
    out.value = read(reader);
    out.said = capture.take();
    out.saved = file.hasKey(u"S", u"k") ? wideToUtf8(file.getString(u"S", u"k")) : "(missing)";
    return out;
}

struct Rule {
    const char* name;
    Read read;
    double defaultValue;
    const char* defaultText;  // as the file holds the default
    const char* expected;     // what standard error says a usable value is
    std::vector<std::pair<const char*, double>> usable;
    std::vector<const char*> refused;
};

// What nothing numeric takes: no number, text after or inside it, other notations, nothing.
const std::vector<const char*> noNumber = {"nan", "-nan", "inf", "-inf", "0x10", "12abc", "1 2", "++1", "+-1", "-", "", "  ",
                                           "seven", "\xEF\xBC\x91" /* a full-width 1 */};

std::vector<const char*> with(std::vector<const char*> more) {
    more.insert(more.end(), noNumber.begin(), noNumber.end());
    return more;
}

TEST(SettingsReader, EachKindOfValueGivesTheNumberOrTheDefaultSaidOnce) {
    const Rule rules[] = {
        {"a whole number in a range", [](SettingsReader& r) { return r.readInt(u"k", 7, 0, 32); }, 7, "7",
         "a whole number from 0 to 32",
         {{"0", 0}, {"32", 32}, {"5", 5}, {" 15 ", 15}, {"+15", 15}, {"-0", 0}, {"007", 7}},
         with({"-1", "33", "2.5", "1e1", "1e39", "1e400", "99999999999", "4294967296", "2147483648"})},
        {"any 32-bit whole number", [](SettingsReader& r) { return r.readInt(u"k", -2); }, -2, "-2", "a 32-bit whole number",
         {{"-2147483648", INT_MIN}, {"2147483647", INT_MAX}, {"0", 0}, {"27674", 27674}},
         with({"2147483648", "-2147483649", "99999999999", "0x6c1a", "1e3", "0.5"})},
        {"a whole number from a least one", [](SettingsReader& r) { return r.readInt(u"k", 32, 1); }, 32, "32",
         "a whole number from 1", {{"1", 1}, {"2147483647", INT_MAX}}, with({"0", "-2147483648", "2147483648"})},
        {"a whole number up to a most one", [](SettingsReader& r) { return r.readInt(u"k", 3, INT_MIN, 16384); }, 3, "3",
         "a whole number up to 16384", {{"16384", 16384}, {"-2147483648", INT_MIN}}, with({"16385", "1e9"})},
        {"a whole number in one of two stretches",
         [](SettingsReader& r) { return r.readInt(u"k", -1, {{INT_MIN, -1, u"the desktop's size"}, {240, 16384}}); }, -1, "-1",
         "a whole number up to -1 (the desktop's size) or from 240 to 16384",
         {{"-1", -1}, {"-5", -5}, {"-2147483648", INT_MIN}, {"240", 240}, {"1920", 1920}, {"16384", 16384}},
         with({"0", "239", "16385", "1e9", "1280px", "1280.0"})},
        {"a finite number in a range", [](SettingsReader& r) { return r.readDouble(u"k", 0.5, -1.0, 1.0); }, 0.5, "0.50000000",
         "a number from -1 to 1",
         {{"-1", -1.0}, {"1", 1.0}, {"0", 0.0}, {" -0.25 ", -0.25}, {"+1e-3", 0.001}, {"1.0", 1.0}, {".5", 0.5}},
         with({"1.0000001", "-1.5", "1e39", "-1e39", "1e400", "0x1p-1", "0.5s", "half", "1,5"})},
    };
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.name);
        // Missing: written with the default, without a word.
        Outcome missing = readOnce(nullptr, rule.read);
        EXPECT_EQ(missing.value, rule.defaultValue);
        EXPECT_EQ(missing.saved, rule.defaultText);
        EXPECT_EQ(missing.said, "");
        for (const auto& [text, number] : rule.usable) {
            SCOPED_TRACE(std::string("usable '") + text + "'");
            Outcome o = readOnce(text, rule.read);
            EXPECT_EQ(o.value, number);
            EXPECT_EQ(o.saved, text) << "a usable value stays as the player wrote it";
            EXPECT_EQ(o.said, "");
        }
        for (const char* text : rule.refused) {
            SCOPED_TRACE(std::string("refused '") + text + "'");
            Outcome o = readOnce(text, rule.read);
            EXPECT_EQ(o.value, rule.defaultValue);
            EXPECT_EQ(o.saved, rule.defaultText) << "what could not be used is never written back";
            EXPECT_EQ(o.said, "VeskDiruzuri: '" + o.path + "': k=" + text + " in section [S] is not " + rule.expected + "; using " +
                                  rule.defaultText + ".\n");
        }
    }
}

// Over a restart (the file read again, not yet saved) a refused value is said once per file,
// section and key; another key of the same file is said on its own.
TEST(SettingsReader, AValueIsSaidOncePerFileSectionAndKey) {
    TestFolder folder("settings-reader-once");
    const std::string path = folder.file("VeskDiruzuri.cfg");
    writeFileBytes(path, "[S]\r\na=nan\r\nb=nan\r\n[T]\r\na=nan\r\n");
    ChildStderr capture;
    for (int start = 0; start < 2; ++start) {
        MemoryIniFile file(utf8ToWide(path));
        SettingsReader s(&file, u"S"), t(&file, u"T");
        EXPECT_EQ(s.readInt(u"a", 1), 1);
        EXPECT_EQ(s.readDouble(u"b", 2.0, 0.0, 4.0), 2.0);
        EXPECT_EQ(t.readInt(u"a", 3), 3);
    }
    const std::string said = capture.take();
    EXPECT_EQ(countOf(said, "\n"), 3u) << said;
    for (const char* line : {"a=nan in section [S]", "b=nan in section [S]", "a=nan in section [T]"})
        EXPECT_EQ(countOf(said, line), 1u) << line << "\n" << said;
}

// The edition's numbers must be there; one that is there but unusable gets the default.
TEST(SettingsReader, ARequiredNumberIsCheckedAndItsAbsenceIsFatal) {
    TestFolder folder("settings-reader-required");
    MemoryIniFile file(folder.wfile("VeskDiruzuri.cfg.static"));
    file.setString(u"Graphics", u"hq2x", u"2");
    file.setString(u"Graphics", u"ditherDepth", u"33");
    SettingsReader graphics(&file, u"Graphics");
    ChildStderr capture;
    EXPECT_EQ(graphics.requireInt(u"hq2x", 1, 1, 2), 2);
    EXPECT_EQ(graphics.requireInt(u"ditherDepth", 0, 0, 32), 0);
    const std::string said = capture.take();
    EXPECT_NE(said.find("ditherDepth=33 in section [Graphics] is not a whole number from 0 to 32; using 0.\n"), std::string::npos)
        << said;
    EXPECT_EXIT(graphics.requireInt(u"singleLanguage", -1), testing::ExitedWithCode(255),
                "Key 'singleLanguage' could not be found in section 'Graphics'\\.");
    EXPECT_FALSE(file.hasKey(u"Graphics", u"singleLanguage"));
}

TEST(SettingsReader, WithoutAFileEveryNumberIsItsDefault) {
    SettingsReader none(nullptr, u"S");
    EXPECT_EQ(none.readInt(u"k", 5, 0, 3), 5);
    EXPECT_EQ(none.readInt(u"k", -1, {{INT_MIN, -1}, {240, 16384}}), -1);
    EXPECT_EQ(none.readDouble(u"k", 0.25, 0.0, 1.0), 0.25);
    EXPECT_EQ(none.requireInt(u"k", 9), 9);
}

}  // namespace

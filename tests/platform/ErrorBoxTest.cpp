/*
 * Tests platform::fitLines, which breaks an error report into lines no wider than a pixel limit,
 * measuring each candidate with a function the caller passes in. A table of small cases fixes the
 * exact split: at blanks, inside words wider than the line, at CR LF, and never inside a UTF-8
 * sequence. A long path report, measured at twenty pixels a character, then checks that every line
 * fits, is valid UTF-8, and that joining the lines loses no character other than blanks.
 */
#include "platform/ErrorBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Ten pixels a character, a UTF-8 sequence counting once.
int tenPerCharacter(std::string_view text) {
    int n = 0;
    // Counts each byte that is not a UTF-8 continuation byte (top bits 10), so a two-byte sequence
    // followed by 'z' counts 2 and measures 20.
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n * 10;
}

bool validUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte fixes the sequence length; a stray continuation byte (0x80 to 0xBF) gives
        // 0 and fails the check.
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

TEST(ErrorBoxLines, ABoxLineIsNeverWiderThanTheScreenAllows) {
    const std::string path = "/opt/" + std::string(290, 'x') + "/VeskDiruzuri.dat";
    struct Case {
        const char* name;
        std::string text;
        int maxWidth;
        std::vector<std::string> lines;
    } cases[] = {
        {"lines that fit stay as they are", "Error: short\n Function: Qel::Qel()\n\n Line: 55", 300,
         {"Error: short", " Function: Qel::Qel()", "", " Line: 55"}},
        {"a long line breaks after a blank", "Error: could not open the file", 150, {"Error: could", "not open the", "file"}},
        {"a word that fills the line ends it", "abcde fgh", 50, {"abcde", "fgh"}},
        {"leading blanks stay, blanks at a break go", "  indented words  wrapped here", 130, {"  indented", "words", "wrapped here"}},
        {"a word wider than the line is cut", "Error: '" + path.substr(0, 25) + "'", 100,
         {"Error:", "'/opt/xxxx", "xxxxxxxxxx", "xxxxxx'"}},
        {"characters are never split", "\xc3\xa4\xc3\xb6\xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80z", 30,
         {"\xc3\xa4\xc3\xb6\xc3\xbc", "\xe2\x82\xac\xf0\x9f\x98\x80z"}},
        {"a line end of CR LF", "one\r\ntwo", 100, {"one", "two"}},
        {"a screen narrower than a character still shows it", "ab", 5, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::fitLines(c.text, c.maxWidth, tenPerCharacter), c.lines);
    }

    // A 300-character path over a 1280-pixel screen: every line fits, every character is there.
    const std::string report = "Error: Failed to open file '" + path + "' (errno 2:No such file or directory)\n Function: FileManager::openDisk()";
    // Doubling the measure gives 20 pixels a character, so 1200 pixels hold at most 60 characters
    // and the 312-character path must be cut over several lines.
    const std::vector<std::string> lines = platform::fitLines(report, 1200, [](std::string_view t) { return tenPerCharacter(t) * 2; });
    ASSERT_GT(lines.size(), 3u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(tenPerCharacter(line) * 2, 1200) << line;
        EXPECT_TRUE(validUtf8(line));
        joined += line;
    }
    // Breaks drop blanks and line ends, so the report loses its blanks and newlines, the joined
    // lines lose their blanks, and what remains must match byte for byte.
    std::string compact;
    for (const char c : report)
        if (c != ' ' && c != '\n') compact += c;
    joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
    EXPECT_EQ(joined, compact);
}

}  // namespace

#pragma once
// Text that came from a server, made fit to show and to log: control characters (U+0000..U+001F,
// U+007F..U+009F) are dropped and a tab becomes a blank. The fonts read U+001E as a colour mark,
// so a mark sent by a server then shows as the plain text that follows it.
//
// A reply may be as large as the HTTP layer keeps (a mebibyte): a page shows it through show(),
// whose work is bounded by what its viewer can hold, however many lines the reply has and however
// long they are.

#include <cstddef>
#include <vector>

#include "engine/Text.h"

class ByteBuffer;
class MessageViewer;

class ServerText {
public:
    static WString clean(WStringView text);
    // The reply decoded as text, split into lines, each line cleaned.
    static std::vector<WString> lines(const ByteBuffer& reply);

    struct Tail {
        // The last lines of the reply, as lines() gives them, first to last.
        std::vector<WString> lines;
        // How many lines of the reply come before them.
        size_t before = 0;
    };
    // The last `count` lines of the reply, each cleaned and cut to its last `longest` characters
    // (a surrogate pair is never cut in two). Decodes the reply once; builds only those lines.
    static Tail lastLines(const ByteBuffer& reply, size_t count, size_t longest);
    // The text cleaned, cut to its last `longest` characters as lastLines cuts a line.
    static WString lastChars(WStringView text, size_t longest);

    // The reply's lines added to the viewer, leaving it exactly as adding every line would: only
    // the last lines that fill it are built and wrapped (each line wraps to one entry at least).
    // A line longer than the viewer could hold even if every character were one unit wide keeps
    // only that many of its last characters: more would scroll away unseen.
    static void show(const ByteBuffer& reply, MessageViewer& viewer);
    // One line of a server's text added to the viewer, cleaned and cut as show() cuts a line.
    static void showLine(WStringView text, MessageViewer& viewer);
    // The most characters of one line that the viewer can show (see show()).
    static size_t longestShown(const MessageViewer& viewer);
};

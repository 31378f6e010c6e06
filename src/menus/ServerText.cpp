#include "menus/ServerText.h"

#include <algorithm>

#include "ui/MessageViewer.h"
#include "engine/ByteBuffer.h"
#include "engine/Logger.h"

namespace {

// Whether clean keeps the character (a tab as a blank).
bool kept(char16_t c) { return c == u'\t' || (c >= 0x20 && (c < 0x7F || c > 0x9F)); }

}  // namespace

WString ServerText::clean(WStringView text) {
    WString out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (kept(c)) out += c == u'\t' ? u' ' : c;
    }
    return out;
}

WString ServerText::lastChars(WStringView text, size_t longest) {
    // From the end backwards, until one character more than fits is found.
    size_t start = text.size();
    size_t count = 0;
    while (start > 0 && count <= longest) {
        --start;
        if (kept(text[start])) ++count;
    }
    if (count <= longest) return clean(text);
    WString out = clean(text.substr(start + 1));
    // text[start] is the character that no longer fits: the half of a pair after it goes too.
    if (!out.empty() && out.front() >= 0xDC00 && out.front() <= 0xDFFF && text[start] >= 0xD800 && text[start] <= 0xDBFF)
        out.erase(0, 1);
    return out;
}

ServerText::Tail ServerText::lastLines(const ByteBuffer& reply, size_t count, size_t longest) {
    Tail tail;
    const WString text = reply.toText();
    if (text.empty()) return tail;
    // As splitLines: a final line break ends the last line rather than beginning an empty one,
    // and a carriage return before a line break goes (clean drops any other).
    WStringView rest(text);
    if (rest.back() == u'\n') rest.remove_suffix(1);
    bool bAll = false;
    while (tail.lines.size() < count) {
        const size_t nl = rest.rfind(u'\n');
        tail.lines.push_back(lastChars(nl == WStringView::npos ? rest : rest.substr(nl + 1), longest));
        if (nl == WStringView::npos) {
            bAll = true;
            break;
        }
        rest = rest.substr(0, nl);
    }
    std::reverse(tail.lines.begin(), tail.lines.end());
    if (!bAll) tail.before = size_t(std::count(rest.begin(), rest.end(), u'\n')) + 1;
    return tail;
}

std::vector<WString> ServerText::lines(const ByteBuffer& reply) {
    return lastLines(reply, size_t(-1), size_t(-1)).lines;
}

size_t ServerText::longestShown(const MessageViewer& viewer) {
    // No glyph is narrower than one unit (but one of no width at all).
    return size_t(std::max(viewer.maxLines, 0)) * size_t(std::max(viewer.maxWidth, 1));
}

void ServerText::show(const ByteBuffer& reply, MessageViewer& viewer) {
    const Tail tail = lastLines(reply, size_t(std::max(viewer.maxLines, 0)), longestShown(viewer));
    if (tail.before > 0)
        qelLog(u"ServerText::show", u"The reply's first %d lines scrolled away unseen.", int(std::min<size_t>(tail.before, 0x7FFFFFFF)));
    viewer.addMessages(tail.lines);
}

void ServerText::showLine(WStringView text, MessageViewer& viewer) { viewer.addMessage(lastChars(text, longestShown(viewer))); }

#include "menus/CreditsList.h"

#include <algorithm>

#include "ui/AppLink.h"
#include "ui/AppText.h"
#include "ui/FontAccess.h"
#include "ui/TextLabel.h"
#include "engine/Qel.h"
#include "media/Camera.h"
#include "media/QelGraphics.h"
#include "media/TextTrace.h"

CreditsList::CreditsList() {
    bDeleteWhenDone = true;
    lines = new QelBase();
    addChild(lines);
    const int height = qel && qel->pQelGraphics ? qel->pQelGraphics->layoutHeight : 480;
    nextLineY = -float(height) / 2.0f;
}

void CreditsList::addRow(TextLabel* label, FontQuad* font) {
    lines->addChild(label);
    nextLineY -= LINE_SPACING * float(FontAccess::lineHeight(font));
}

void CreditsList::addCentred(WStringView text, FontQuad* font, uint32_t colour) {
    const float room = 2.0f * halfRoom();
    for (const WString& row : wrap(text, [&](const WString& r) { return FontAccess::textWidth(font, r) <= room; }))
        addRow(new TextLabel(0.0f, nextLineY, 0.0f, row, font, colour), font);
}

void CreditsList::addHeading(WStringView text) { addCentred(text, AppLink::fontLarge(), 0xFFFFFFFF); }

float CreditsList::halfRoom() {
    const int width = qel && qel->pQelGraphics ? qel->pQelGraphics->layoutWidth : 800;
    return float(width) / 2.0f - EDGE_MARGIN;
}

std::vector<WString> CreditsList::wrap(WStringView text, const std::function<bool(const WString&)>& fits) {
    std::vector<WString> rows;
    WString row;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u' ', start);
        if (end == WStringView::npos) end = text.size();
        const WString word(text.substr(start, end - start));
        start = end + 1;
        if (row.empty() && word.empty() && !rows.empty()) continue;  // no row starts with a space
        if (WString joined = row.empty() ? word : row + u" " + word; fits(joined)) {
            row = std::move(joined);
            continue;
        }
        // The row ends before the space.
        while (!row.empty() && row.back() == u' ') row.pop_back();
        if (!row.empty()) rows.push_back(std::move(row));
        row.clear();
        // A word wider than a whole row: as many of its characters as fit, row after row.
        for (char16_t c : word) {
            if (!row.empty() && !fits(row + c)) {
                rows.push_back(std::move(row));
                row.clear();
            }
            row += c;
        }
    }
    if (!row.empty() || rows.empty()) rows.push_back(std::move(row));
    return rows;
}

void CreditsList::addLine(WStringView role, WStringView name) {
    FontQuad* font = AppLink::fontMedium();
    // A blank line, or a role alone, centred.
    if (name.empty()) {
        addCentred(role, font, 0xFF000000);
        return;
    }
    WStringView left = role, right = name;
    if (AppText::rightToLeft()) std::swap(left, right);
    // The middle of the six-space gap lies on the centre line; each side keeps to its half of the
    // picture, its rows against the gap.
    const float room = halfRoom();
    auto width = [font](const WString& text) { return FontAccess::textWidth(font, text); };
    const std::vector<WString> leftRows = wrap(left, [&](const WString& r) { return width(r + u"   ") <= room; });
    const std::vector<WString> rightRows = wrap(right, [&](const WString& r) { return width(u"   " + r) <= room; });
    for (size_t k = 0; k < std::max(leftRows.size(), rightRows.size()); ++k) {
        const WString l = k < leftRows.size() ? leftRows[k] : WString();
        const WString r = k < rightRows.size() ? rightRows[k] : WString();
        auto* label = new TextLabel(-width(l + u"   "), nextLineY, 0.0f, l + u"      " + r, font, 0xFF000000);
        label->alignment = label->alignment & ~0x4;
        label->updateXform();
        addRow(label, font);
    }
}

void CreditsList::fill() {
    addHeading(AppText::text(u"VESK"));
    addLine(AppText::text(u"COPYRIGHT"), u"");
    addLine(u"", u"");
    for (int i = 1; i <= 5; ++i)
        addLine(AppText::text(format(u"CREDITS%dA", i).c_str()), AppText::text(format(u"CREDITS%dB", i).c_str()));
    for (int i = 6; i <= 8; ++i) addLine(u"", AppText::text(format(u"CREDITS%dB", i).c_str()));
    addLine(AppText::text(u"CREDITS10A"), AppText::text(u"CREDITS10B"));
    for (int i = 11; i <= 45; ++i) addLine(u"", AppText::text(format(u"CREDITS%dB", i).c_str()));
}

int CreditsList::lineAlpha(float y, float top, float bottom) {
    float a = 1.0f;
    if (y > top - TOP_FADE) {
        a = std::clamp((top - y) / TOP_FADE, 0.0f, 1.0f);
    } else if (y < bottom + BOTTOM_FADE) {
        a = std::clamp((y - (bottom + BOTTOM_CLEAR)) / (BOTTOM_FADE - BOTTOM_CLEAR), 0.0f, 1.0f);
    }
    return int(255.0f * a);
}

void CreditsList::tickContents(double total, double dt) {
    Context::tickContents(total, dt);
    float top = 0.0f, bottom = 0.0f;
    if (pCamera) {
        const WorldRect r = pCamera->getVisibleRect(pCamera->target.z);
        top = r.top;
        bottom = r.bottom;
    }
    for (BasicLink* l = lines->firstChild; l; l = l->next) {
        auto* label = static_cast<TextLabel*>(l);
        if (label->bDead) continue;
        label->position = label->position + scrollVelocity * float(dt);
        label->updateXform();
        const int alpha = lineAlpha(label->position.y, top, bottom);
        label->color = (label->color & 0x00FFFFFFu) | (uint32_t(alpha) << 24);
        label->bHidden = alpha == 0;
        // Gone once it has risen well past the top edge; the next walk over the lines deletes it.
        if (label->position.y - GONE_ABOVE_TOP > top) label->bDead = true;
    }
}

void CreditsList::renderContents() {
    // The lines are placed by the list, like an item's caption by its item: a trace records them
    // as the list's, so that their distance from the picture's edge is held to what a layout keeps.
    TextTrace::Owner mine(this);
    Context::renderContents();
}

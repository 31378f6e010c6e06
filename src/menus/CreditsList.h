#pragma once
// The credit lines, a screen of their own inside the credits: each added line starts below the
// bottom edge, and all rise at a constant speed, fading in near the bottom and out near the top,
// until they leave the picture and are deleted.

#include <cstdint>
#include <functional>
#include <vector>

#include "media/Context.h"
#include "engine/MathUtil.h"
#include "engine/Text.h"

class FontQuad;
class TextLabel;

class CreditsList : public Context {
public:
    // Labels fade out over this distance below the top edge and are deleted this far above it.
    static constexpr float TOP_FADE = 50.0f;
    static constexpr float GONE_ABOVE_TOP = 64.0f;
    // The fade-in: transparent up to BOTTOM_CLEAR above the bottom edge, opaque at BOTTOM_FADE.
    static constexpr float BOTTOM_CLEAR = 40.0f;
    static constexpr float BOTTOM_FADE = 100.0f;
    static constexpr float LINE_SPACING = 1.15f;
    // Lines keep this far from the picture's left and right edges, well clear of them.
    static constexpr float EDGE_MARGIN = 20.0f;

    CreditsList();

    // A line in the large font, white, centred.
    void addHeading(WStringView text);
    // A blank line (both empty), a centred role (no name), or role and name on either side of a
    // gap at the centre (swapped in a right-to-left language). Every line keeps the font's size: a
    // text too long for its room goes on in the rows below, each row placed as a line of its own
    // (a side's rows against the gap), so that the lines after it move down by the rows it takes.
    void addLine(WStringView role, WStringView name);
    // The credits of the current language.
    void fill();
    void tickContents(double total, double dt) override;
    // Draws the lines as the list's own: a reader of the frame measures them as laid out by it.
    void renderContents() override;

    // Half the picture's width less the edge margin: the room on either side of the centre.
    static float halfRoom();
    // The text in rows that each 'fits', broken at spaces; a word that fits no row alone is broken
    // between its characters. An empty text is one empty row.
    static std::vector<WString> wrap(WStringView text, const std::function<bool(const WString&)>& fits);
    // The alpha (0..255) of a line at height y between the visible rectangle's top and bottom.
    static int lineAlpha(float y, float top, float bottom);

    QelBase* lines;
    Vector3 scrollVelocity{0.0f, 30.0f, 0.0f};
    float nextLineY;

private:
    // Centred rows of the text in the font and colour, no wider than the picture's room.
    void addCentred(WStringView text, FontQuad* font, uint32_t colour);
    // One row at nextLineY, which then moves down by the font's line spacing.
    void addRow(TextLabel* label, FontQuad* font);
};

/*
 * A label drawn with a solid rim in black or white, whichever contrasts more, instead of a shadow;
 * hidden, delayed or expired labels draw nothing.
 */
#include "game/SolidRimLabel.h"

#include "menus/OutlinedText.h"

SolidRimLabel::SolidRimLabel(float x, float y, float z, WStringView text, FontQuad* font, uint32_t colour)
    : TextLabel(x, y, z, text, font, colour) {
    bShadow = false;
}

void SolidRimLabel::render() {
    if (bHidden || delay > 0 || elapsed >= duration) return;
    OutlinedText::drawSolid(pFont, this, alignment, text, OutlinedText::contrastingRim(color));
}

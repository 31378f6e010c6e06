/*
 * A label counts down its delay, then advances the time it has been shown. It writes the fade
 * alpha into the top byte of its colour. It draws only while that shown time is below the
 * duration. setText() restarts the timing.
 */
#include "ui/TextLabel.h"

#include "ui/FontAccess.h"

TextLabel::TextLabel(float x, float y, float z, WStringView text, FontQuad* font, uint32_t colour)
    : pFont(font), text(text) {
    color = colour;
    position = Vector3(x, y, z);
    updateXform();
}

TextLabel::~TextLabel() = default;

int TextLabel::fadeAlpha(double elapsed, double duration, double fadeIn, double fadeOut) {
    double a = 255.0;
    if (elapsed < fadeIn) {
        // With fadeIn 0 this branch never runs, because elapsed is never negative. For example,
        // fadeIn 0.5 and elapsed 0.25 give 127.
        a = 255.0 * elapsed / fadeIn;
    } else if (fadeOut > 0 && elapsed > duration - fadeOut) {
        // For example, duration 3, fadeOut 1 and elapsed 2.5 give 127.
        a = 255.0 * (duration - elapsed) / fadeOut;
    }
    // Clamped, so that the last frame never shows a wrapped alpha.
    if (a < 0) a = 0;
    if (a > 255) a = 255;
    return int(a);
}

void TextLabel::update(double, double dt) {
    if (delay > 0) {
        delay -= dt;
        if (delay > 0) return;
    }
    if (elapsed < duration) {
        // The frame that ends the delay also adds its whole dt here. The clamp makes elapsed reach
        // duration exactly, which stops render().
        elapsed = std::min(elapsed + dt, duration);
        if (fadeIn > 0 || fadeOut > 0)
            color = (color & 0x00FFFFFFu) | (uint32_t(fadeAlpha(elapsed, duration, fadeIn, fadeOut)) << 24);
    } else if (bRemoveWhenDone) {
        // Removal happens on the update after the one in which elapsed reached duration.
        bDead = true;
    }
}

void TextLabel::render() {
    if (bHidden || delay > 0 || elapsed >= duration) return;
    if (!bShadow) {
        FontAccess::drawAligned(pFont, this, alignment, text);
    } else {
        // The shadow takes a quarter of the text's alpha, so 255 gives 64 and 128 gives 32.
        const uint32_t shadowAlpha = ((color >> 24) * 64) / 255;
        FontAccess::drawShadowed(pFont, this, alignment, shadowOffset, shadowAlpha << 24, text);
    }
}

void TextLabel::setText(WStringView newText, double newDuration, double newDelay) {
    text = WString(newText);
    duration = newDuration;
    delay = newDelay;
    elapsed = 0.0;
}

void TextLabel::fitToWidth(int width) {
    const float w = FontAccess::textWidth(pFont, text, alignment);
    // Only a wider text is squeezed, and only horizontally. For example, text 250 wide in a width
    // of 200 gives an x scale of 0.8.
    if (w > float(width)) {
        scale = Vector3(float(width) / w, 1.0f, 1.0f);
        updateXform();
    }
}

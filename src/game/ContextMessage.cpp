/*
 * Builds and runs the mascot's speech-bubble message. splitLines cuts the body at "|", and measure
 * sizes the content from the fonts and the picture. build, run only once, adds the mascot, bubble,
 * title, lines, picture with its marks, and the help check box as children, laid out downwards
 * from the centre. tickContents closes the message on a late press, and renderContents draws the
 * screen behind it first.
 */
#include "game/ContextMessage.h"

#include <algorithm>

#include "ui/AppLink.h"
#include "ui/AppText.h"
#include "ui/FontAccess.h"
#include "ui/Global.h"
#include "ui/TextLabel.h"
#include "engine/Qel.h"
#include "game/GameController.h"
#include "game/Mascot.h"
#include "game/SpeechBubble.h"
#include "game/TextPanel.h"
#include "media/QelInput.h"
#include "media/Skin.h"

FontQuad* ContextMessage::titleFont() { return AppLink::fontLarge(); }
FontQuad* ContextMessage::textFont() { return AppLink::fontSmall(); }

// The message deletes itself once it is done.
ContextMessage::ContextMessage() { bDeleteWhenDone = true; }

ContextMessage::~ContextMessage() = default;

// An empty body gives one empty line, "a||b" gives "a", "" and "b", and a trailing bar adds a
// final empty line.
std::vector<WString> ContextMessage::splitLines(WStringView body) {
    std::vector<WString> lines;
    size_t start = 0;
    while (true) {
        const size_t bar = body.find(u'|', start);
        // With no bar left, npos takes the rest of the body.
        lines.emplace_back(body.substr(start, bar == WStringView::npos ? WStringView::npos : bar - start));
        if (bar == WStringView::npos) break;
        start = bar + 1;
    }
    return lines;
}

ContextMessage::Measures ContextMessage::measure(WStringView title, const std::vector<WString>& lines,
                                                 float pictureHeight, bool bHelp) {
    Measures m{};
    // Truncated to an integer, so a 21-unit font line gives a step of 26.
    m.lineHeight = int(1.25f * float(FontAccess::lineHeight(textFont())));
    // Even a one-word message is at least 192 units wide.
    m.width = 192.0f;
    if (!title.empty()) {
        m.width = std::max(m.width, FontAccess::textWidth(titleFont(), title));
        // The title takes one and a half of its own lines.
        m.height += 1.5f * float(FontAccess::lineHeight(titleFont()));
    }
    for (const WString& line : lines) {
        if (isPictureLine(line)) {
            // The picture takes the place of the line; without a picture the line is empty.
            m.height += 1.25f * pictureHeight;
            continue;
        }
        m.width = std::max(m.width, FontAccess::textWidth(textFont(), line));
        m.height += float(m.lineHeight);
    }
    // The extra line holds the help check box placed by build.
    if (bHelp) m.height += float(m.lineHeight);
    return m;
}

void ContextMessage::build() {
    // A second call would add every child again.
    if (bBuilt) return;
    bBuilt = true;
    const std::vector<WString> lines = splitLines(bodyText);
    // Without a picture, "~" lines take no height, matching measure.
    const float pictureHeight = pPicture ? pPicture->height : 0.0f;
    measures = measure(titleText, lines, pictureHeight, bHelpMessage);

    addChild(new Mascot());
    // The bubble adds a margin of 50 to each dimension of the content.
    pBubble = new SpeechBubble(measures.width + 50.0f, measures.height + 50.0f);
    pBubble->position = position;
    pBubble->updateXform();
    addChild(pBubble);

    // Rows are laid from the top edge of the content, which sits half its height above the centre.
    float top = position.y + measures.height / 2.0f;
    if (!titleText.empty()) {
        addChild(new TextLabel(position.x, top, position.z, titleText, titleFont(), 0xFFFFFFFF));
        top -= 1.5f * float(FontAccess::lineHeight(titleFont()));
    }
    for (const WString& line : lines) {
        if (isPictureLine(line)) {
            if (pPicture) {
                auto* picture = new Renderable();
                picture->pSkin = pPicture;
                picture->bSkipVisibility = true;
                // The picture is centred in its band of 1.25 times its height, so its centre is
                // 0.625 of its height below the band's top.
                picture->position = Vector3(position.x, top - 0.625f * pictureHeight, position.z);
                picture->updateXform();
                addChild(picture);
                for (const PictureMark& m : pictureMarks) {
                    auto* mark = new Renderable();
                    mark->pSkin = m.pSkin;
                    mark->color = m.colour;
                    mark->bSkipVisibility = true;
                    // Each mark is shifted sideways only, level with the picture's centre.
                    mark->position = picture->position + Vector3(m.x, 0.0f, 0.0f);
                    mark->updateXform();
                    addChild(mark);
                }
            }
            // The band is skipped even without a picture, as measure counted it.
            top -= 1.25f * pictureHeight;
            continue;
        }
        // Grey small text on the pale bubble reads crisply only without the drop shadow.
        auto* label = new TextLabel(position.x, top, position.z, line, textFont(), TEXT_COLOUR);
        label->bShadow = false;
        addChild(label);
        top -= float(measures.lineHeight);
    }
    // The check box is bound to the tutorial setting, so unticking it switches these messages off;
    // it needs the global game object.
    if (bHelpMessage && game) {
        const WString caption = AppText::text(u"SHOWHELPMESSAGES");
        // The box sits 12 units left of the label; the pair is centred under the text.
        const float x = position.x - (FontAccess::textWidth(textFont(), caption) - 12.0f) / 2.0f;
        // Centred vertically in the extra line that measure reserved.
        pHelpToggle = new TextPanel(Vector3(x, top - float(measures.lineHeight) / 2.0f, position.z), caption,
                                    &game->gameConfiguration.bTutorial);
        addChild(pHelpToggle);
    }
}

void ContextMessage::onActivate(bool bFirst) {
    ContextMenu::onActivate(bFirst);
    // The pop sounds only on the first activation.
    if (bFirst) GameController::playSoundRandomPitch(u"pop");
}

void ContextMessage::tickContents(double total, double dt) {
    ContextMenu::tickContents(total, dt);
    QelInput* in = qel ? qel->pQelInput : nullptr;
    // A press already taken by a touch handler does not close the message.
    if (totalTime > CLOSE_DELAY && in && in->isTouchPressed(0) && !in->getTouchHandler()) bDone = true;
}

void ContextMessage::renderContents() {
    GameController* controller = GameController::current();
    // Help messages draw the game beneath them; other messages draw the context below, if there is
    // one.
    if (bHelpMessage && controller) controller->draw();
    else if (prev) static_cast<Context*>(prev)->draw();
    ContextMenu::renderContents();
}

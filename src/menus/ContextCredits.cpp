#include "menus/ContextCredits.h"

#include <algorithm>

#include "ui/AppLink.h"
#include "ui/BackingPanel.h"
#include "ui/ContextIntro.h"
#include "ui/TextLabel.h"
#include "engine/Qel.h"
#include "engine/Utilities.h"
#include "media/QelGraphics.h"
#include "menus/CreditsList.h"

ContextCredits::ContextCredits() {
    timeLimit = DURATION;
    bDeleteWhenDone = true;
    bAnyKeyCloses = true;
    pBackdrop = new ContextIntro();
    pBackdrop->addCameraMove(424.0f, 10.0);
    pPreHook = pBackdrop;
    const float w = float(qel && qel->pQelGraphics ? qel->pQelGraphics->layoutWidth : 800);
    const float h = float(qel && qel->pQelGraphics ? qel->pQelGraphics->layoutHeight : 480);
    pVersionLabel = new TextLabel(w / 2.0f - 4.0f, 2.0f - h / 2.0f, 0.0f,
                                  format(u"%s %dx", getVersionLine(), qel ? qel->hq2x : 0), AppLink::fontSmall(),
                                  0xFF000000);
    pVersionLabel->alignment = 0x28;
    // The picture's tree and train glide through the corner of the version line: it stands on a
    // pale panel, clear of them.
    auto* backing = new BackingPanel();
    backing->follow(pVersionLabel);
    addChild(backing);
    addChild(pVersionLabel);
    pList = new CreditsList();
    addChild(pList);
    pList->fill();
    // Lines that go on in rows below make the list longer: the screen then stays until its last
    // row has risen past the top edge and is gone, so that every line is read.
    if (BasicLink* last = pList->lines->lastChild) {
        const float rise = h / 2.0f + CreditsList::GONE_ABOVE_TOP - static_cast<TextLabel*>(last)->position.y;
        timeLimit = std::max(DURATION, double(rise / pList->scrollVelocity.y));
    }
}

ContextCredits::~ContextCredits() {
    // The list goes with the other children; the backdrop is not one of them.
    pPreHook = nullptr;
    delete pBackdrop;
    pBackdrop = nullptr;
}

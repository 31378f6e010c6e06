/*
 * Turns an ended upload request into viewer lines: after success, the server's reply between
 * CONNECTED and DONEDOT, with NEXT enabled as FINISH; after failure, RequestFailure's text closed
 * by FAILED.
 */
#include "menus/UploadResult.h"

#include "ui/AppText.h"
#include "ui/MenuItemButton.h"
#include "ui/MessageViewer.h"
#include "engine/HttpRequest.h"
#include "menus/RequestFailure.h"
#include "menus/ServerText.h"

UploadResult::Outcome UploadResult::take(HttpRequest& request, MessageViewer& viewer, MenuItemButton& next) {
    const int state = request.getState();
    if (state != HttpRequest::STATE_DONE && state != HttpRequest::STATE_FAILED) return PENDING;
    // Idle is neither DONE nor FAILED, so a later call returns PENDING instead of showing this
    // outcome again.
    request.setState(HttpRequest::STATE_IDLE);
    if (state == HttpRequest::STATE_DONE) {
        viewer.addMessage(AppText::text(u"CONNECTED"));
        ServerText::show(request.getReply(), viewer);
        viewer.addMessage(AppText::text(u"DONEDOT"));
        next.caption = AppText::text(u"FINISH");
        next.bDisabled = false;
        return SUCCEEDED;
    }
    RequestFailure::show(request, viewer, AppText::text(u"FAILED"));
    return FAILED;
}

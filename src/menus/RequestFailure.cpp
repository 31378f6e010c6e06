#include "menus/RequestFailure.h"

#include "ui/AppText.h"
#include "ui/MessageViewer.h"
#include "engine/HttpRequest.h"
#include "menus/ServerText.h"

void RequestFailure::show(const HttpRequest& request, MessageViewer& viewer, WStringView closingLine) {
    // The text may quote a server (a refused redirect's target).
    ServerText::showLine(request.getErrorText(), viewer);
    if (!request.isReplyTooLarge()) viewer.addMessage(AppText::text(u"CHECKCONNECTION"));
    viewer.addMessage(closingLine);
}

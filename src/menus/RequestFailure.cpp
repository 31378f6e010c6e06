#include "menus/RequestFailure.h"

#include "ui/AppText.h"
#include "ui/MessageViewer.h"
#include "engine/HttpRequest.h"
#include "menus/ServerText.h"

bool RequestFailure::isReplyTooLarge(const HttpRequest& request) {
    // The request tells its failures apart only by their texts; this one names the limit.
    return request.getErrorText() == format(u"Could not read reply: it is too large (over %d MiB)", HttpRequest::maxReplyLength >> 20);
}

void RequestFailure::show(const HttpRequest& request, MessageViewer& viewer, WStringView closingLine) {
    // The text may quote a server (a refused redirect's target).
    ServerText::showLine(request.getErrorText(), viewer);
    if (!isReplyTooLarge(request)) viewer.addMessage(AppText::text(u"CHECKCONNECTION"));
    viewer.addMessage(closingLine);
}

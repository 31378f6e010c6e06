#pragma once
// What an online page shows when its request failed: the request's error text, the advice to
// check the internet connection, and the page's closing line. A reply larger than the HTTP layer
// keeps is no trouble with the connection: its text stands without the advice.

#include "engine/Text.h"

class HttpRequest;
class MessageViewer;

class RequestFailure {
public:
    // The failure of an ended request (state 2) added to the viewer, then closingLine.
    static void show(const HttpRequest& request, MessageViewer& viewer, WStringView closingLine);
};

/*
 * Sends cursor and mouse requests straight to the platform layer, measuring the mouse against the
 * main window.
 */
#include "media/InputEnvironment.h"

#include "platform/Cursor.h"
#include "platform/Window.h"

void InputEnvironment::showCursor(bool visible) { platform::setCursorVisible(visible); }

void InputEnvironment::setCursorPos(int x, int y) { platform::warpCursor(x, y); }

bool InputEnvironment::getMouseInWindow(int& x, int& y) { return platform::getMouseInWindow(platform::getMainWindow(), x, y); }

InputEnvironment& InputEnvironment::getDefault() {
    // One instance, made on the first call and then shared by every caller.
    static InputEnvironment environment;
    return environment;
}

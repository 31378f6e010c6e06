#pragma once
// The fatal-error box: a modal box with the report and an OK button, shown by a program image of
// its own. The box is the system's message box (SDL's); it runs in a fresh process started from
// the program's own executable in its box-only mode, never in a copy of the failing program made
// by fork() alone, where a lock that another thread held at the fork (the display library's, the
// allocator's) would freeze it. Its lines are broken to the screen's width so that the whole box,
// as wide as its longest line, lies on the screen.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Whether an error box was shown, and why not.
struct ErrorBoxResult {
    bool shown = false;
    // Why it was not shown: "silenced" (VESK_SILENT_ERRORS), "no display", or the system's reason.
    std::string reason;
    // The signal (SIGTERM, SIGHUP or SIGINT) that closed the box instead of the user; 0 for none.
    int closedBySignal = 0;
};

// Shows a modal error box and waits until the user dismisses it. The report is always written to
// standard error first (unless the caller has done so), as the box may not show: it is not shown
// when there is no display or when VESK_SILENT_ERRORS is set (tests), and it can fail. The box
// lives in a process group of its own: SIGTERM, SIGHUP or SIGINT while it waits (a logout, a kill)
// close it and return as its OK button does, so that the caller can finish its report. Only a
// program whose main() began with runErrorBoxModeIfAsked can show the box.
ErrorBoxResult showErrorBox(const std::string& title, const std::string& textUtf8, bool alreadyOnStandardError = false);

// The first call of a program's main(): when the arguments are those showErrorBox starts the box
// with, shows the box and ends the process (status 0 after OK; 1, with the reason on descriptor 3,
// when the box cannot be shown). Otherwise it only records that this program can show the box.
void runErrorBoxModeIfAsked(int argc, char** argv);

// The lines of a text broken so that none is wider than maxWidth, as 'width' measures a piece of
// UTF-8 text: a line too wide is broken after a blank where it can be, and a word too wide for a
// line of its own (a long path) is cut between characters. Blanks at a break are dropped; a line's
// leading blanks are kept. Never empty for a non-empty text.
std::vector<std::string> fitLines(std::string_view textUtf8, int maxWidth, const std::function<int(std::string_view)>& width);

}  // namespace platform

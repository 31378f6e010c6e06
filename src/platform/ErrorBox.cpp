#include "platform/ErrorBox.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/Cursor.h"
#include "platform/System.h"

extern char** environ;

namespace platform {

namespace {

constexpr char kBoxMode[] = "--error-box";
// The descriptor on which the box's process says why it could not show the box.
constexpr int kReasonDescriptor = 3;
// The longest report handed to the box (an argument may be at most 128 KiB); the whole report is
// on standard error and in the log.
constexpr size_t kMaxBoxText = 64 * 1024;
// Room beside the longest line that the system's box takes for its frame, and below the lines for
// its button and margins, in pixels.
constexpr int kSideRoom = 80;
constexpr int kButtonRoom = 140;
// The font of the system's box (SDL's box on X11), to measure lines as it draws them.
constexpr char kBoxFont[] = "-*-*-medium-r-normal--*-120-*-*-*-*-*-*";

std::atomic<bool> boxModeAvailable{false};

// Length of the UTF-8 sequence that begins with this byte (1 for a stray continuation byte).
size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The longest start of 'text' (whole characters) no wider than maxWidth; at least one character.
size_t fittingPrefix(std::string_view text, int maxWidth, const std::function<int(std::string_view)>& width) {
    size_t fits = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t next = std::min(text.size(), at + sequenceLength(static_cast<unsigned char>(text[at])));
        if (fits > 0 && width(text.substr(0, next)) > maxWidth) break;
        fits = at = next;
    }
    return fits;
}

void breakLine(std::string_view line, int maxWidth, const std::function<int(std::string_view)>& width, std::vector<std::string>& out) {
    while (width(line) > maxWidth) {
        const size_t fits = fittingPrefix(line, maxWidth, width);
        // After the last blank that still fits, unless only leading blanks come before it.
        size_t cut = fits;
        const size_t blank = line.substr(0, std::min(line.size(), fits + 1)).find_last_of(' ');
        const size_t firstText = line.find_first_not_of(' ');
        if (blank != std::string_view::npos && firstText != std::string_view::npos && blank > firstText) cut = blank;
        std::string_view head = line.substr(0, cut);
        while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
        out.emplace_back(head);
        line.remove_prefix(cut);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        if (line.empty()) return;
    }
    out.emplace_back(line);
}

// The width of a line as the system's box draws it: with its X font set where there is one,
// else a generous estimate per character.
class BoxFont {
public:
    BoxFont() {
        // The box reads text in the user's locale, as SDL's box does.
        std::setlocale(LC_ALL, "");
        display = XOpenDisplay(nullptr);
        if (!display) return;
        char** missing = nullptr;
        int missingCount = 0;
        char* fallback = nullptr;
        fontSet = XCreateFontSet(display, kBoxFont, &missing, &missingCount, &fallback);
        if (missing) XFreeStringList(missing);
    }
    ~BoxFont() {
        if (fontSet) XFreeFontSet(display, fontSet);
        if (display) XCloseDisplay(display);
    }
    BoxFont(const BoxFont&) = delete;
    BoxFont& operator=(const BoxFont&) = delete;

    int width(std::string_view text) const {
        if (!fontSet) {
            int characters = 0;
            for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            return characters * 12;
        }
        XRectangle ink{}, logical{};
        Xutf8TextExtents(fontSet, text.data(), static_cast<int>(text.size()), &ink, &logical);
        return logical.width;
    }
    int lineHeight() const {
        if (!fontSet) return 20;
        XRectangle ink{}, logical{};
        Xutf8TextExtents(fontSet, "Ag", 2, &ink, &logical);
        return logical.height + 2;
    }

private:
    Display* display = nullptr;
    XFontSet fontSet = nullptr;
};

[[noreturn]] void failBox(const char* why) {
    const std::string text = why && *why ? why : "the system could not show it";
    (void)!write(kReasonDescriptor, text.data(), text.size());
    _exit(1);
}

// The box-only mode: the report fitted to the first screen, then the system's box.
[[noreturn]] void runBox(pid_t parent, const char* title, const char* text) {
    // The box goes with the program that asked for it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) failBox(SDL_GetError());
    SDL_Rect screen{0, 0, 1024, 768};
    SDL_GetDisplayBounds(0, &screen);
    std::string fitted;
    {
        const BoxFont font;
        std::vector<std::string> lines =
            fitLines(text, std::max(100, screen.w - kSideRoom), [&](std::string_view piece) { return font.width(piece); });
        const size_t maxLines = static_cast<size_t>(std::max(1, (screen.h - kButtonRoom) / font.lineHeight()));
        if (lines.size() > maxLines) {
            lines.resize(maxLines);
            lines.back() = "...";
        }
        for (const std::string& line : lines) fitted += (fitted.empty() ? "" : "\n") + line;
    }
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, fitted.c_str(), nullptr) != 0) failBox(SDL_GetError());
    _exit(0);
}

// The ending signals while an error box waits: each writes its number to a pipe that the waiting
// loop watches.
int boxSignalPipe = -1;
constexpr int kBoxEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

void onBoxEndingSignal(int sig) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(sig);
    if (boxSignalPipe >= 0) (void)!write(boxSignalPipe, &number, 1);
    errno = saved;
}

// The report cut to what an argument may carry, on a character boundary.
std::string boxText(const std::string& text) {
    if (text.size() <= kMaxBoxText) return text;
    size_t end = kMaxBoxText;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// Starts the program's own executable in its box-only mode, in a process group of its own (the
// system's box may run in a further child), so that an ending signal can take it down as a whole.
pid_t startBoxProcess(const std::string& title, const std::string& text, int reasonFd, std::string& reason) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, reasonFd, kReasonDescriptor);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int sig : kBoxEndingSignals) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::string program = executablePath();
    if (program.empty()) program = "/proc/self/exe";
    std::string mode = kBoxMode;
    std::string parent = std::to_string(getpid());
    std::string caption = title;
    std::string report = boxText(text);
    char* argv[] = {program.data(), mode.data(), parent.data(), caption.data(), report.data(), nullptr};
    pid_t child = -1;
    // The running image itself, also when its file has been replaced since it started.
    const int error = posix_spawn(&child, "/proc/self/exe", &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        reason = std::string("no process for the box (") + std::strerror(error) + ")";
        return -1;
    }
    return child;
}

ErrorBoxResult showBoxProcess(const std::string& title, const std::string& textUtf8) {
    ErrorBoxResult result;
    int reasonPipe[2];
    int signalPipe[2];
    if (pipe2(reasonPipe, O_CLOEXEC) != 0) {
        result.reason = std::string("no pipe for the box (") + std::strerror(errno) + ")";
        return result;
    }
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        result.reason = std::string("no pipe for the box (") + std::strerror(errno) + ")";
        close(reasonPipe[0]);
        close(reasonPipe[1]);
        return result;
    }
    boxSignalPipe = signalPipe[1];
    struct sigaction action {};
    action.sa_handler = onBoxEndingSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction previous[std::size(kBoxEndingSignals)];
    for (size_t i = 0; i < std::size(kBoxEndingSignals); ++i) sigaction(kBoxEndingSignals[i], &action, &previous[i]);

    const pid_t child = startBoxProcess(title, textUtf8, reasonPipe[1], result.reason);
    close(reasonPipe[1]);
    if (child > 0) {
        int status = 0;
        for (;;) {
            const pid_t done = waitpid(child, &status, WNOHANG);
            if (done == child || (done < 0 && errno != EINTR)) break;
            unsigned char number = 0;
            if (read(signalPipe[0], &number, 1) == 1) {
                result.closedBySignal = number;
                kill(-child, SIGKILL);
                kill(child, SIGKILL);
                while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
                }
                break;
            }
            pollfd watched{signalPipe[0], POLLIN, 0};
            poll(&watched, 1, 50);
        }
        if (result.closedBySignal != 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            result.shown = true;
        } else {
            char why[512];
            const ssize_t n = read(reasonPipe[0], why, sizeof(why));
            result.reason = n > 0 ? std::string(why, size_t(n)) : "the box's process failed";
        }
    }
    for (size_t i = 0; i < std::size(kBoxEndingSignals); ++i) sigaction(kBoxEndingSignals[i], &previous[i], nullptr);
    boxSignalPipe = -1;
    close(reasonPipe[0]);
    close(signalPipe[0]);
    close(signalPipe[1]);
    return result;
}

}  // namespace

std::vector<std::string> fitLines(std::string_view textUtf8, int maxWidth, const std::function<int(std::string_view)>& width) {
    std::vector<std::string> out;
    for (;;) {
        const size_t end = textUtf8.find('\n');
        std::string_view line = textUtf8.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        breakLine(line, maxWidth, width, out);
        if (end == std::string_view::npos) break;
        textUtf8.remove_prefix(end + 1);
    }
    return out;
}

void runErrorBoxModeIfAsked(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], kBoxMode) == 0) runBox(static_cast<pid_t>(std::atol(argv[2])), argv[3], argv[4]);
    boxModeAvailable = true;
}

ErrorBoxResult showErrorBox(const std::string& title, const std::string& textUtf8, bool alreadyOnStandardError) {
    if (!alreadyOnStandardError) writeErrorReport(title, textUtf8);
    // The game hides the system cursor over its window; a report must be readable and dismissable.
    setCursorVisible(true);
    ErrorBoxResult result;
    const char* silent = std::getenv("VESK_SILENT_ERRORS");
    if (silent && *silent && *silent != '0') {
        result.reason = "silenced";
        return result;
    }
    if (!hasDisplay()) {
        result.reason = "no display";
        return result;
    }
    if (!boxModeAvailable) {
        result.reason = "this program has no box-only mode";
        return result;
    }
    return showBoxProcess(title, textUtf8);
}

}  // namespace platform

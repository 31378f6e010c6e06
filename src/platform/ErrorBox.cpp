#include "platform/ErrorBox.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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
std::atomic<bool> boxModeAvailable{false};

[[noreturn]] void failBox(const char* why) {
    const std::string text = why && *why ? why : "the system could not show it";
    (void)!write(kReasonDescriptor, text.data(), text.size());
    _exit(1);
}

// The box-only mode: the system's box with the report.
[[noreturn]] void runBox(pid_t parent, const char* title, const char* text) {
    // The box goes with the program that asked for it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr) != 0) failBox(SDL_GetError());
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

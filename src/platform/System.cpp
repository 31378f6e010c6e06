/*
 * Answers system questions on Linux: host and login names, the account's home folder (unless a
 * test hook answers), the executable's path, whole-file reads with plain system calls, and a
 * monotonic millisecond count. The only shared state is the atomic hook. Error reports go straight
 * to standard error.
 */
#include "platform/System.h"

#include <fcntl.h>
#include <malloc.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {

std::string computerName() {
    char name[HOST_NAME_MAX + 1] = {};
    // Passing one byte less than the buffer leaves its last zero byte unwritten, so even a
    // truncated name stays terminated.
    if (gethostname(name, sizeof(name) - 1) != 0) return {};
    return name;
}

std::string userName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return pw->pw_name;
    if (const char* env = std::getenv("USER")) return env;
    return {};
}

namespace {
std::atomic<std::string (*)()> accountHomeHook{nullptr};
}  // namespace

std::string accountHomeFolder() {
    if (const auto hook = accountHomeHook.load()) return hook();
    const passwd* pw = getpwuid(geteuid());
    if (!pw || !pw->pw_dir || pw->pw_dir[0] != '/') return {};
    struct stat st {};
    if (stat(pw->pw_dir, &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return pw->pw_dir;
}

void setAccountHomeHook(std::string (*hook)()) { accountHomeHook.store(hook); }

std::string executablePath() {
    char path[PATH_MAX + 1] = {};
    const ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

bool readWholeFile(const std::string& path, std::string& out, size_t limit) {
    out.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[65536];
    bool ok = true;
    while (out.size() < limit) {
        // Each read asks for no more than the room left under 'limit', so 'out' never exceeds it:
        // with a limit of 100000, the reads ask for 65536 bytes, then 34464.
        const ssize_t n = read(fd, buffer, std::min(sizeof(buffer), limit - out.size()));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ok;
}

uint32_t millisecondClock() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The 64-bit product is cut to 32 bits, so the count wraps after 2^32 ms, about 49.7 days.
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

void writeErrorReport(const std::string& title, const std::string& textUtf8) {
    // A fatal error's report begins "Error: ..." already: the title is not said twice.
    const std::string head = title + ":";
    // With title "Error", the text "Error: x" is written as "Error: x\n", and the text "x" as
    // "Error:\nx\n".
    const std::string text = (textUtf8.starts_with(head) ? "" : head + "\n") + textUtf8 + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that fails for a reason other than an interruption, or writes nothing, ends the
        // loop, so the rest of the report is dropped.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

void returnFreeMemory() { malloc_trim(0); }

}  // namespace platform

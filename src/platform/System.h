#pragma once
// Small stand-ins for system information, the millisecond clock and the error report.

#include <cstdint>
#include <string>

namespace platform {

// The machine's host name and the user's login name (empty when unknown).
std::string computerName();
std::string userName();
// The home folder of the account the process runs as, from the password database; empty when the
// account has none or it is no folder. Tests may answer in its place (setAccountHomeHook).
std::string accountHomeFolder();
void setAccountHomeHook(std::string (*hook)());
// Full path of the running executable, from /proc/self/exe.
std::string executablePath();
// Reads a whole file with plain system calls (never throws; /proc files of a process that has just
// ended fail cleanly). At most 'limit' bytes are read. Returns false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& out, size_t limit = size_t(1) << 30);
// A monotonic millisecond clock as an unsigned 32-bit count, like the system's multimedia timer.
uint32_t millisecondClock();
// Gives the heap's free memory back to the system (after loading, when the buffers a load used
// have gone and little is allocated again soon).
void returnFreeMemory();
// True when a display can show windows (an X or Wayland display is set).
bool hasDisplay();
// Writes a report to standard error in one write: the text, after "<title>:" on a line of its own
// unless the text begins with "<title>:" itself. Message boxes may not show (no desktop, a broken
// display), and the report must be readable somewhere all the same.
void writeErrorReport(const std::string& title, const std::string& textUtf8);

}  // namespace platform

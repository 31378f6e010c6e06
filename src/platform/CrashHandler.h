#pragma once
// The crash handler: fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) are caught on an
// alternate stack; the handler writes the crash dump (signal, faulting address, registers,
// backtrace, memory map), copies the log to the crash log, and ends the process by the signal.
// Everything it does at crash time is async-signal-safe: paths are fixed beforehand and files
// are written with raw descriptors. A crash file is written only over a regular file or nothing:
// a symbolic link, pipe, folder or device in its place is left as it is, and standard error says
// so ("<program name>: Could not write the crash dump '<path>' (<reason>).").

#include <string>

namespace platform {

void installCrashHandler(const std::string& dumpPath, const std::string& programName = {});
// The log file and its crash copy, from when the log exists; empty paths copy nothing.
void setCrashLogPaths(const std::string& logPath, const std::string& crashLogPath);

}  // namespace platform

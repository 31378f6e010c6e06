#pragma once
// Memory running out, in the child of a death test: the address space a process may still take is
// limited (RLIMIT_AS), so that a large allocation fails there as it would on a machine without the
// memory. Not under AddressSanitizer: its shadow memory takes more address space than any such
// limit leaves, and its operator new ends the process instead of throwing when memory runs out.

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VESK_TEST_UNDER_ASAN 1
#endif

#ifdef VESK_TEST_UNDER_ASAN
inline constexpr bool testsUnderAddressSanitizer = true;
#else
inline constexpr bool testsUnderAddressSanitizer = false;
#endif

// Lets this process take only 'headroom' bytes of address space beyond what it has now.
inline void limitAddressSpace(size_t headroom) {
    unsigned long long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%llu", &pages) != 1) std::abort();
    std::fclose(statm);
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    const rlimit r{limit, limit};
    if (setrlimit(RLIMIT_AS, &r) != 0) std::abort();
}

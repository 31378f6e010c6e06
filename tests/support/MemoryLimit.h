#pragma once
// Memory running out, in the child of a death test: the address space a process may still take is
// limited (RLIMIT_AS), so that a large allocation fails there as it would on a machine without the
// memory. Not under AddressSanitizer: its shadow memory takes more address space than any such
// limit leaves, and its operator new ends the process instead of throwing when memory runs out.
//
// A test that limits its memory runs its death tests in the "threadsafe" style: each child is the
// test program started anew for that one test, so that what it holds does not depend on the tests
// that ran before it in the same process. A child forked from that process would carry whatever
// they left in its heap.

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// The address space this process holds but does not use, which it can take into use without its
// address space growing, past any limit: what malloc keeps free in its heaps (the top of the main
// heap is given back first), and mappings without access that are no file's, such as the reserve
// of each of malloc's other arenas beyond what the arena has taken into use.
inline size_t unusedAddressSpace() {
    malloc_trim(0);
    size_t bytes = mallinfo2().fordblks;
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) std::abort();
    char* line = nullptr;
    size_t capacity = 0;
    while (getline(&line, &capacity, maps) > 0) {
        unsigned long long start = 0, end = 0, offset = 0, inode = 0;
        char permissions[8] = {}, device[16] = {};
        if (std::sscanf(line, "%llx-%llx %7s %llx %15s %llu", &start, &end, permissions, &offset, device, &inode) == 6 &&
            std::strcmp(permissions, "---p") == 0 && inode == 0)
            bytes += static_cast<size_t>(end - start);
    }
    std::free(line);
    std::fclose(maps);
    return bytes;
}

// Lets this process take at most 'headroom' bytes of memory beyond what it uses now, whatever its
// heap holds free. Ends the process when it holds more unused address space than that, which the
// limit cannot keep it from taking.
inline void limitAddressSpace(size_t headroom) {
    const size_t unused = unusedAddressSpace();
    unsigned long long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%llu", &pages) != 1) std::abort();
    std::fclose(statm);
    if (unused > headroom) {
        std::fprintf(stderr, "The memory limit cannot hold: this process holds %zu bytes of address space that it does not use, "
                             "more than the %zu it may take.\n", unused, headroom);
        std::abort();
    }
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) - unused + headroom;
    const rlimit r{limit, limit};
    if (setrlimit(RLIMIT_AS, &r) != 0) std::abort();
}

#include "platform/LeakCheckLibraries.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define VESK_LEAK_CHECK 1
#endif
#endif
#if !defined(VESK_LEAK_CHECK) && (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_LEAK__))
#define VESK_LEAK_CHECK 1
#endif

namespace platform {

void keepLibrariesLoadedForTheLeakCheck() {
#if defined(VESK_LEAK_CHECK)
    // The libraries loaded by path; the program itself (no name) and the system's virtual library
    // (not opened by path) are left out.
    std::vector<std::string> loaded;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* names) {
            if (info->dlpi_name && info->dlpi_name[0] == '/')
                static_cast<std::vector<std::string>*>(names)->emplace_back(info->dlpi_name);
            return 0;
        },
        &loaded);
    // Opening a loaded library again with RTLD_NODELETE marks it never to be unloaded.
    for (const std::string& name : loaded) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace platform

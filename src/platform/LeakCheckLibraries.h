#pragma once
// Libraries loaded at run time, as the leak check at exit sees them.

namespace platform {

// In a build with the leak check (AddressSanitizer or LeakSanitizer), keeps every shared library
// loaded now in memory until the process ends; elsewhere it does nothing.
//
// The check names the library of a block it reports, and a suppression matches a library's name,
// only while that library is still loaded. The X client library unloads the GL driver as the display
// closes (SDL_Quit), and the driver keeps process-wide heaps in its own data that it never frees:
// once it is gone, those blocks are reported as leaks of no known library, which no suppression can
// name. Kept loaded, they stay reachable through the driver's data, as in any run without the check.
void keepLibrariesLoadedForTheLeakCheck();

}  // namespace platform

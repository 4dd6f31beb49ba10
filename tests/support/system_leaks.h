// Leak checks for tests that open a window. SDL and Mesa keep state for the life of the process
// (a D-Bus connection, driver tables) and drop their references to it only when the window and
// its GL context go, so the usual end-of-process check blames them for it. Checking while the
// window is still open sees that state as reachable and still finds every block of ours that
// nothing points to; the end-of-process check is then skipped.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace test {

// Call with the window still open and everything else of the test already destroyed.
inline void checkLeaksBeforeClosingTheWindow() {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_do_leak_check();
#endif
}

}  // namespace test

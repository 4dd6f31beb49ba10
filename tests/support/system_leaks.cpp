#include "support/system_leaks.h"

// libdbus keeps a buffer for the life of the process on purpose (it is freed only by
// dbus_shutdown, which SDL leaves alone since others may share the library).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

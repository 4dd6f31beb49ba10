// How the process's allocator gives memory back to the system.
#pragma once

namespace app {

// Called first thing. A frame must not pay for returning memory: a few large downloaded
// pictures freed on the main thread made glibc trim and unmap tens of megabytes in one frame
// (7-10 ms on the desktop). Blocks under 32 MiB come from the heap and up to 64 MiB of freed
// memory stays mapped for the next ones; the game's working set is well under that.
// Every thread allocates from one arena: glibc gives threads arenas of their own (up to eight per
// core), and what a thread frees stays in its arena. The start-up sheet, painted and laid out
// on threads, left 12 MB resident that way, and some thirty arenas another 10 MB; the game's
// threads allocate little once it runs, so they seldom meet at the lock.
void tuneAllocator();

}  // namespace app

// How the process's allocator gives memory back to the system.
#pragma once

namespace app {

// Called first thing. A frame must not pay for returning memory: a few large downloaded
// pictures freed on the main thread made glibc trim and unmap tens of megabytes in one frame
// (7-10 ms on the desktop). Blocks under 32 MiB come from the heap and up to 64 MiB of freed
// memory stays mapped for the next ones; the game's working set is well under that.
void tuneAllocator();

}  // namespace app

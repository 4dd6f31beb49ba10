// A page has no threads (the build is single-threaded: it starts faster and needs no
// cross-origin isolation), but the game starts a few for work it wants done side by side with
// start-up (synthesizing sounds, painting sprites, opening the audio device) and collects the
// results later. The web toolchain's C library refuses every new thread, which its standard
// library turns into a stop. Here a thread runs its whole function at once, inside
// pthread_create, on the page's one thread: std::thread and std::async then mean "done before
// the call returns", which is a correct schedule for work that only computes. (The threads that
// wait for work to come, the download worker and the texture uploader, have backends of their
// own in the browser build and never start.)
#include <pthread.h>

#include <cerrno>
#include <cstdlib>

namespace {

struct Finished {
  void* result;
};

}  // namespace

extern "C" {

int pthread_create(pthread_t* thread, const pthread_attr_t*, void* (*start)(void*), void* arg) {
  auto* done = static_cast<Finished*>(std::malloc(sizeof(Finished)));
  if (!done) return EAGAIN;
  done->result = start(arg);
  *thread = reinterpret_cast<pthread_t>(done);
  return 0;
}

int pthread_join(pthread_t thread, void** result) {
  auto* done = reinterpret_cast<Finished*>(thread);
  if (!done) return ESRCH;
  if (result) *result = done->result;
  std::free(done);
  return 0;
}

int pthread_detach(pthread_t thread) {
  std::free(reinterpret_cast<Finished*>(thread));
  return 0;
}

}  // extern "C"

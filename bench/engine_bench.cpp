// One headless frame of 1,000 objects carrying two behaviours each.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_support.h"
#include "platform/core/engine.h"

namespace {

using namespace engine;

struct Mover : Behaviour {
  ENGINE_COMPONENT(Mover)
  float speed = 1;
  void update() override {
    Vec3 p = transform().localPosition();
    p.x += speed * engine().time().deltaTime();
    transform().setLocalPosition(p);
  }
  // Reverses direction on each fixed step and trims the speed by 0.1%, so 1 becomes -0.999 and
  // then, lateUpdate's additions aside, 0.998001; objects swing back and forth instead of drifting
  // away.
  void fixedUpdate() override { speed = -speed * 0.999f; }
  void lateUpdate() override { speed += 0.0001f; }
};

struct Spinner : Behaviour {
  ENGINE_COMPONENT(Spinner)
  float angle = 0;
  void update() override { angle += 90 * engine().time().deltaTime(); }
  void fixedUpdate() override { angle *= 0.9999f; }
  void lateUpdate() override {
    // One subtraction is enough at 1/60 s, where a frame adds 90/60 = 1.5 degrees.
    if (angle > 360) angle -= 360;
  }
};

std::unique_ptr<Engine> makeWorld(int objects) {
  auto e = std::make_unique<Engine>();
  e->log().setEcho(false);
  e->batch([&] {
    for (int i = 0; i < objects; ++i) {
      GameObject& o = e->createObject("Obj" + std::to_string(i));
      o.addComponent<Mover>();
      o.addComponent<Spinner>();
    }
  });
  // Run here so that first-frame work stays out of the timed loop.
  for (int i = 0; i < 10; ++i)
    e->runFrame(1.0f / 60);
  return e;
}

void BM_HeadlessFrame(benchmark::State& state) {
  // Built before the loop, so construction is not timed; the iterations all advance this one
  // world.
  auto e = makeWorld(static_cast<int>(state.range(0)));
  for (auto _ : state)
    e->runFrame(1.0f / 60);
  state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_HeadlessFrame)
    ->Arg(1000)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Outlives both lambdas, which capture it by reference: setup fills it, then each frame call
  // steps it. In a normal run it stays null.
  std::unique_ptr<Engine> world;
  if (bench::runInstructionMode(
          argc, argv, [&] { world = makeWorld(1000); }, [&] { world->runFrame(1.0f / 60); }))
    return 0;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

"""The browser build, measured: what a player downloads, how soon the first frame shows, and how
fast the game drives, in Debian's headless Chromium with software GL (SwiftShader) at 1280x720,
served from 127.0.0.1.

    python3 bench/web_bench.py build/web [--runs N] [--seconds S]

- size: cargohaul.wasm and cargohaul.data raw and gzipped (level 9, what a host would store);
- first frame: milliseconds from the start of navigation to the end of the first frame the game
  drew, in a fresh browser profile each run (median and range of N runs);
- driving: level 1:1 played by the autopilot (seed 7), after 3 s of warm-up, over S seconds:
  frames per second the tab showed, and the game's own time per frame (the page's animation-frame
  callback, which runs the whole game frame and issues its drawing), median and 95th percentile.

The desktop build's frame time on the same level is build/release/window_bench --level 1:1
(scripts/bench window); set CH_DESKTOP_BENCH=path to have it run here beside these numbers.
"""
import gzip
import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
import cdp  # noqa: E402
import serve  # noqa: E402

WIDTH, HEIGHT = 1280, 720

# Times every animation-frame callback of the page (the game's frame runs in one).
FRAME_TIMER = """
(() => {
  const raf = window.requestAnimationFrame.bind(window);
  window.chFrameWork = [];
  window.chFrameAt = [];
  window.requestAnimationFrame = (cb) => raf((t) => {
    const start = performance.now();
    cb(t);
    window.chFrameWork.push(performance.now() - start);
    window.chFrameAt.push(start);
  });
})();
"""


def sizes(root):
    out = {}
    for name in ("cargohaul.wasm", "cargohaul.data", "cargohaul.js"):
        with open(os.path.join(root, name), "rb") as f:
            raw = f.read()
        out[name] = (len(raw), len(gzip.compress(raw, 9)))
    return out


def new_page(browser, address, query, timer=False):
    page = browser.page()
    page.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT,
              deviceScaleFactor=1, mobile=False)
    if timer:
        page.call("Page.addScriptToEvaluateOnNewDocument", source=FRAME_TIMER)
    page.navigate(address + "index.html" + query)
    return page


def first_frame(address, runs):
    times = []
    for _ in range(runs):
        with cdp.Browser(WIDTH, HEIGHT) as browser:
            page = new_page(browser, address, "")
            ms = page.wait_for("window.cargohaul && cargohaul.firstFrameMs > 0 && "
                               "cargohaul.firstFrameMs", 60)
            if not ms:
                raise RuntimeError("no first frame")
            times.append((ms, page.evaluate("cargohaul.runtimeReadyMs")))
    return times


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(round(p / 100 * (len(s) - 1))))]


def driving(address, seconds):
    with cdp.Browser(WIDTH, HEIGHT) as browser:
        page = new_page(browser, address, "?level=1:1&autopilot&seed=7", timer=True)
        if not page.wait_for("window.cargohaul && cargohaul.firstFrameMs > 0", 60):
            raise RuntimeError("no first frame")
        page.pump(3.0)  # the briefing closes itself under the autopilot; the truck gets going
        start = page.evaluate("window.chFrameWork.length")
        page.pump(seconds)
        work = page.evaluate("window.chFrameWork.slice(%d)" % start)
        at = page.evaluate("window.chFrameAt.slice(%d)" % start)
        result = page.console[-1][1] if page.console else ""
    span = (at[-1] - at[0]) / 1000 if len(at) > 1 else 0
    return {"frames": len(work), "fps": (len(at) - 1) / span if span else 0,
            "work_median": statistics.median(work), "work_p95": percentile(work, 95),
            "interval_median": statistics.median([b - a for a, b in zip(at, at[1:])]),
            "last_line": result}


def main():
    root = sys.argv[1]
    runs, seconds = 5, 10.0
    args = sys.argv[2:]
    if "--runs" in args:
        runs = int(args[args.index("--runs") + 1])
    if "--seconds" in args:
        seconds = float(args[args.index("--seconds") + 1])
    server, address = serve.serve(root)

    print("web_bench: Chromium headless, SwiftShader, %dx%d, served from %s" % (WIDTH, HEIGHT,
                                                                              address))
    for name, (raw, gz) in sizes(root).items():
        print("  %-16s %8.2f MB raw  %6.2f MB gzipped" % (name, raw / 1048576, gz / 1048576))
    both = first_frame(address, runs)
    times = [t for t, _ in both]
    print("  first frame after navigation: median %.0f ms (%d runs, %.0f..%.0f ms); the "
          "runtime was up (code, data, saves) at a median %.0f ms"
          % (statistics.median(times), runs, min(times), max(times),
             statistics.median([r for _, r in both])))
    d = driving(address, seconds)
    print("  driving 1:1 (autopilot): %.1f frames/s over %d frames; game frame work median "
          "%.2f ms, p95 %.2f ms; frame interval median %.2f ms"
          % (d["fps"], d["frames"], d["work_median"], d["work_p95"], d["interval_median"]))
    server.shutdown()

    desktop = os.environ.get("CH_DESKTOP_BENCH")
    if desktop:
        print("desktop build, same level (%s --level 1:1):" % desktop, flush=True)
        subprocess.run([desktop, "--level", "1:1"], check=False)
    print(json.dumps({"sizes": sizes(root), "first_frame_ms": times, "driving": d}))


if __name__ == "__main__":
    main()

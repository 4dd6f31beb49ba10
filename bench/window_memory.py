"""Peak memory of the game in a window, as a player runs it: the release build in a 1280x720
window (the caller's display, or a private Xvfb through scripts/with-display), each run from a
fresh data folder with the network off, the peak resident set (VmHWM from /proc/PID/status) read
while the game is still up:

- menu: a returning player's launch (the first-launch pages already seen) to the main menu,
  the daily bonus claimed, 8 s more on the menu;
- drive: `--level 2:5`, the briefing closed, 20 s with the pedal down.

    scripts/with-display python3 bench/window_memory.py [--runs N] [--game PATH]

Prints every run's figure, then the median and range of each session, and the game's own
"first frame drawn" line beside them. Every thread and library of the process is counted: the
GL driver's (Mesa's llvmpipe under Xvfb) is most of it.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.join(HERE, "..", "build", "release", "cargohaul")

# Console lines of each session; the last one, `scene`, answers once the rest have run.
SESSIONS = {
    "menu": "wait 12\nclick ClaimBtn\nwait 8\nscene\n",
    "drive": "wait 3\nclick OkBtn\nkey Up 20\nwait 20\nscene\n",
}


def status_mb(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key):
                return int(line.split()[1]) / 1024
    return float("nan")


def run(game, session):
    data = tempfile.mkdtemp(prefix="ch-memory-")
    try:
        args = [game, "--size", "1280x720", "--data-dir", data, "--seed", "1", "--network", "off"]
        if session == "menu":
            # Past the first launch: the agreement, welcome bonus and loading pages seen before.
            subprocess.run([game, "--headless", "--data-dir", data, "--script", "-"],
                           input=b"pref set gamesession 1\nquit\n", capture_output=True, check=True)
        else:
            args += ["--level", "2:5"]
        game_proc = subprocess.Popen(args + ["--script", "-"], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        game_proc.stdin.write(SESSIONS[session])
        game_proc.stdin.flush()
        first_frame, answered = "", False
        for line in game_proc.stdout:
            if "first frame drawn" in line:
                first_frame = line.split("first frame drawn", 1)[1].split(",")[0].strip()
            if line.startswith("scene:"):
                answered = True
                break
        peak = status_mb(game_proc.pid, "VmHWM:") if answered else float("nan")
        game_proc.communicate("quit\n", timeout=60)
        return peak, first_frame
    finally:
        shutil.rmtree(data, ignore_errors=True)


def main():
    runs, game = 5, GAME
    argv = sys.argv[1:]
    while argv:
        opt = argv.pop(0)
        if opt == "--runs" and argv:
            runs = max(1, int(argv.pop(0)))
        elif opt == "--game" and argv:
            game = argv.pop(0)
        else:
            sys.exit(__doc__)
    if not os.environ.get("DISPLAY"):
        print("window_memory: no display (run it under scripts/with-display)")
        return
    for session in SESSIONS:
        peaks = []
        for i in range(runs):
            peak, first_frame = run(game, session)
            peaks.append(peak)
            print(f"{session} run {i + 1}: VmHWM {peak:.1f} MB (first frame drawn {first_frame})")
        print(f"{session}: median {statistics.median(peaks):.1f} MB, "
              f"range {min(peaks):.1f}-{max(peaks):.1f} MB over {runs} runs")


if __name__ == "__main__":
    main()

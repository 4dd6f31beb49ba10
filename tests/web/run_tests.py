"""The browser build's tests: the real page in headless Chromium (software GL), driven through
its DevTools protocol, served from 127.0.0.1.

    python3 tests/web/run_tests.py build/web [NAME...]

Ends with "N passed, N failed". Screenshots and the page's console of each test are left in
build/web-tests/.
"""
import concurrent.futures
import math
import os
import re
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import serve  # noqa: E402

WIDTH, HEIGHT = 1280, 720
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "web-tests")


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def open_page(browser, address, query=""):
    page = browser.page()
    page.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT,
              deviceScaleFactor=1, mobile=False)
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    page.call("Network.enable")
    page.navigate(address + "index.html" + query)
    return page


def wait_first_frame(page):
    ms = page.wait_for("window.cargohaul && cargohaul.firstFrameMs > 0 && cargohaul.firstFrameMs",
                       60)
    check(ms, "no first frame within 60 s; console:\n" + console_text(page))
    return ms


def console_text(page):
    return "\n".join("%6.2f %s" % line for line in page.console)


def rect_centre(page, path):
    """A widget's centre in the page's CSS pixels (the console's rect is y up, in pixels)."""
    answer = page.game("rect " + path)
    m = re.match(r"rect .*: (-?[\d.]+) (-?[\d.]+) (-?[\d.]+) (-?[\d.]+)$", answer)
    check(m, "no rect for %s: %s" % (path, answer))
    x, y, w, h = (float(v) for v in m.groups())
    return x + w / 2, HEIGHT - (y + h / 2)


def tap(page, path, until_gone=False):
    """A finger on the widget and off again, between game frames. With `until_gone`, tapped
    again (up to five times) while the widget is still there: a popup that is still coming in
    lets its buttons be pressed only once it is in place."""
    for _ in range(5 if until_gone else 1):
        x, y = rect_centre(page, path)
        page.touch("touchStart", [(1, x, y)])
        page.game("frames 3")
        page.touch("touchEnd", [])
        page.game("frames 3")
        page.pump(0.1)
        if not until_gone or page.game("active " + path).endswith("false"):
            return
        page.game("wait 0.5")
    raise Failure("%s is still there after five taps" % path)


def reload_to_menu(page):
    """Reloads the page (a fresh game on the same saves) and plays on to the main menu."""
    page.evaluate("window.beforeReload = true")
    page.call("Page.reload", ignoreCache=True)
    page.console.clear()
    check(page.wait_for("!window.beforeReload", 20), "the page did not reload")
    wait_first_frame(page)
    # The splash, then the configuration scene, which moves on in its own time.
    scene = ""
    for _ in range(30):
        page.game("wait 1")
        page.pump(0.2)
        scene = page.game("scene")
        if scene == "scene: MainMenu":
            break
    check(scene == "scene: MainMenu", "after the reload the game is in %s, not the menu" % scene)


def pose(page, path):
    answer = page.game("pose " + path)
    # X Y Z HEADING SPEED; the speed is not needed here.
    m = re.match(r"pose .*: (\S+) (\S+) (\S+) (\S+) (\S+)$", answer)
    check(m, "no pose for %s: %s" % (path, answer))
    return [float(v) for v in m.groups()[:4]]


# --- The tests -----------------------------------------------------------------------------------

def test_autopilot_level_completes(address, shots):
    """--level 1:1 --autopilot as page parameters: the level is driven to its end and the result
    line reaches the page's console."""
    with cdp.Browser(WIDTH, HEIGHT) as browser:
        page = open_page(browser, address, "?level=1:1&autopilot&seed=7")
        wait_first_frame(page)
        line = page.wait_console(r"^result: ", 300)
        page.screenshot(os.path.join(shots, "autopilot_end.png"))
        check(line, "no result line within 300 s; console:\n" + console_text(page))
        check(re.match(r"^result: complete theme=1 level=1 stars=[1-3] ", line),
              "the autopilot did not complete 1:1: " + line)
        # The configuration is the bundled one and nothing else is fetched from anywhere.
        foreign = [u for u in page.requests if not u.startswith((address, "data:", "blob:"))]
        check(page.requests and not foreign, "requests to other hosts: %s" % foreign)
        check(not page.exceptions, "page exceptions: %s" % page.exceptions)


def test_first_launch_survives_reload(address, shots):
    """The agreement and the welcome bonus by taps; after a reload the menu shows the coins, read
    back from IndexedDB, and a claimed daily bonus stays claimed across the next one (its date
    written and read back without ICU)."""
    # Chromium's helper processes may still be writing into the profile as the browser goes;
    # a profile left half-deleted in /tmp is no failure of the game.
    with tempfile.TemporaryDirectory(prefix="cargohaul-profile-",
                                     ignore_cleanup_errors=True) as profile, \
            cdp.Browser(WIDTH, HEIGHT, profile=profile) as browser:
        page = open_page(browser, address)
        wait_first_frame(page)
        check(page.game("pref get totalcoins") == "pref totalcoins: (none)",
              "a fresh profile already has coins")
        page.game("wait 7.6")  # the splash and the first-launch page's entrance
        page.pump(0.3)
        page.screenshot(os.path.join(shots, "first_agreement.png"))
        tap(page, "FirstLaunchCanvas/UserAgreement/UserAgreementPopup/AgreeBtn", until_gone=True)
        page.game("wait 0.8")
        page.pump(0.3)
        page.screenshot(os.path.join(shots, "first_welcome.png"))
        flushes = page.evaluate("Module.saves.state.flushes")
        tap(page, "ClaimBtn")
        page.game("wait 0.8")
        tap(page, "CloseBtn")
        page.game("wait 1")
        check(page.game("pref get totalcoins") == "pref totalcoins: 500",
              "the welcome bonus was not granted: " + page.game("pref get totalcoins"))
        # Within a second of the write the folder is in IndexedDB, with the tab still shown.
        stored = page.wait_for("Module.saves.state.flushes > %d && !Module.saves.state.dirty && "
                               "!Module.saves.state.busy" % flushes, 1.0)
        check(stored, "the saves were not copied to IndexedDB within a second")
        reload_to_menu(page)
        page.screenshot(os.path.join(shots, "reload_menu.png"))
        coins = page.game("text TotalCoinsText")
        check(coins.endswith(": 500"), "the menu shows %r, not the 500 coins" % coins)
        # The daily bonus is due on the first visit to the menu; claimed, its next time is a
        # date text, which the next start reads back: not due yet, so no page.
        page_path = "MenuCanvas/DailyBonus/DailyBonusPage"
        check(page.game("active " + page_path).endswith("true"), "no daily bonus on day 1")
        page.game("click %s/Panel/ClaimBtn" % page_path)
        page.game("wait 2")
        due = page.game("pref get DBNextRewardTime")
        check(re.match(r"pref DBNextRewardTime: \d{1,2}/\d{1,2}/\d{4}, \d{1,2}:\d\d:\d\d\u202f[AP]M$",
                       due), "the next bonus time is %r" % due)
        page.pump(1.0)
        reload_to_menu(page)
        check(page.game("active " + page_path).endswith("false"),
              "the daily bonus shows again a moment after it was claimed (%s, %s); console:\n%s"
              % (due, page.game("pref get DBNextRewardTime"), console_text(page)))
        unread = [t for _, t in page.console if "cannot read the next reward time" in t]
        check(not unread, "the stored date was not read back: %s" % unread)
        check(not page.exceptions, "page exceptions: %s" % page.exceptions)


def test_touch_gas_and_wheel_together(address, shots):
    """One finger on the gas pedal and another turning the wheel: the truck moves and turns."""
    with cdp.Browser(WIDTH, HEIGHT) as browser:
        page = open_page(browser, address, "?level=1:1&seed=7")
        wait_first_frame(page)
        tap(page, "OkBtn", until_gone=True)  # the briefing
        page.game("wait 1")
        truck = "Truck0(Clone)"
        x0, _, z0, yaw0 = pose(page, truck)
        gx, gy = rect_centre(page, "GasPedal")
        wx, wy = rect_centre(page, "SteeringWheel")
        r = 105  # CSS pixels from the wheel's centre: on its rim, past the dead zone
        # Game frames run between the touch events (the console's frames, at a fixed 1/60 s),
        # so what is measured does not depend on how fast the machine draws.
        page.touch("touchStart", [(1, gx, gy), (2, wx, wy - r)])
        page.game("frames 2")
        # The second finger turns the wheel a quarter clockwise while the first holds the gas.
        for k in range(1, 11):
            a = math.radians(9 * k)
            page.touch("touchMove", [(1, gx, gy), (2, wx + r * math.sin(a), wy - r * math.cos(a))])
            page.game("frames 2")
        page.game("wait 2.5")
        page.pump(0.3)
        page.screenshot(os.path.join(shots, "touch_driving.png"))
        x1, _, z1, yaw1 = pose(page, truck)
        page.touch("touchEnd", [])
        moved = math.hypot(x1 - x0, z1 - z0)
        turned = abs((yaw1 - yaw0 + 180) % 360 - 180)
        check(moved > 3, "the truck moved %.2f m with the gas held" % moved)
        check(turned > 8, "the truck turned %.1f degrees with the wheel turned" % turned)
        check(not page.exceptions, "page exceptions: %s" % page.exceptions)


def test_no_webgl2_shows_message(address, shots):
    """A browser without WebGL 2 gets the page's message, not a blank page."""
    with cdp.Browser(WIDTH, HEIGHT, extra=["--disable-webgl2"]) as browser:
        page = open_page(browser, address)
        shown = page.wait_for(
            "!!document.getElementById('message') && "
            "getComputedStyle(document.getElementById('message')).display == 'flex' && "
            "document.querySelector('#message h1').textContent", 20)
        page.screenshot(os.path.join(shots, "no_webgl2.png"))
        check(shown and "cannot show" in shown, "no message without WebGL 2: %r" % shown)
        check(not page.evaluate("!!document.querySelector('script[src=\"cargohaul.js\"]')"),
              "the game was started without WebGL 2")


TESTS = [test_autopilot_level_completes, test_first_launch_survives_reload,
         test_touch_gas_and_wheel_together, test_no_webgl2_shows_message]


def run_one(test, address):
    """Runs one test; returns (passed, the line that says so)."""
    name = test.__name__[len("test_"):]
    shots = os.path.join(OUT, name)
    os.makedirs(shots, exist_ok=True)
    started = time.time()
    try:
        test(address, shots)
        return True, "PASS %s (%.1f s)" % (name, time.time() - started)
    except Exception as e:  # a failed check or a broken browser session
        detail = str(e) if isinstance(e, Failure) else traceback.format_exc()
        return False, "FAIL %s (%.1f s): %s" % (name, time.time() - started, detail)


def main():
    root = sys.argv[1]
    wanted = sys.argv[2:]
    server, address = serve.serve(root)
    tests = [t for t in TESTS if not wanted or t.__name__[len("test_"):] in wanted]
    # Each test has a browser and a profile of its own, so they can run side by side; a browser
    # drawing in software keeps about four processors busy, and the tests that watch time (the
    # saves reaching IndexedDB within a second) must not be starved, so one at a time on fewer than eight processors.
    workers = max(1, min(len(tests), len(os.sched_getaffinity(0)) // 4))
    passed = failed = 0
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        for ok, line in pool.map(lambda t: run_one(t, address), tests):
            print(line, flush=True)
            passed += ok
            failed += not ok
    server.shutdown()
    print("browser: %d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())

"""A small client of Chromium's DevTools protocol: enough to load the game's page in a headless
browser, read its console, run script in it, touch it and take screenshots.

Runs with Debian's python3 and python3-websocket.
"""
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket

CHROMIUM = os.environ.get("CH_CHROMIUM", "chromium")
# Software GL (SwiftShader through ANGLE): the same on every machine, no GPU needed.
SOFTWARE_GL = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"]


class Browser:
    """A headless Chromium with a fresh profile; `extra` adds switches."""

    def __init__(self, width=1280, height=720, extra=(), profile=None):
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="cargohaul-chromium-")
        args = [CHROMIUM, "--headless=new", "--no-sandbox", "--no-first-run",
                "--no-default-browser-check", "--disable-extensions", "--mute-audio",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--metrics-recording-only", "--disable-default-apps",
                "--disable-renderer-backgrounding", "--disable-background-timer-throttling",
                "--disable-backgrounding-occluded-windows",
                "--window-size=%d,%d" % (width, height), "--user-data-dir=" + self.profile,
                "--remote-debugging-port=0", "--remote-debugging-address=127.0.0.1"]
        args += SOFTWARE_GL + list(extra) + ["about:blank"]
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     text=True)
        self.port = None
        deadline = time.time() + 30
        while time.time() < deadline:
            line = self.proc.stderr.readline()
            if not line:
                if self.proc.poll() is not None:
                    break
                continue
            m = re.search(r"DevTools listening on ws://127\.0\.0\.1:(\d+)/", line)
            if m:
                self.port = int(m.group(1))
                break
        if not self.port:
            self.close()
            raise RuntimeError("chromium did not start its DevTools endpoint")
        # Keep reading its standard error so that it never blocks on a full pipe.
        import threading
        threading.Thread(target=lambda: [None for _ in self.proc.stderr], daemon=True).start()

    def page(self):
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port) as r:
            targets = json.load(r)
        for t in targets:
            if t.get("type") == "page":
                return Page(t["webSocketDebuggerUrl"])
        raise RuntimeError("no page target")

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Page:
    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.console = []  # (seconds since connect, text)
        self.exceptions = []
        self.requests = []  # addresses the page asked for (once Network is enabled)
        self.started = time.time()
        self.call("Runtime.enable")
        self.call("Page.enable")

    def _handle(self, msg):
        method = msg.get("method")
        if method == "Runtime.consoleAPICalled":
            parts = []
            for a in msg["params"].get("args", []):
                parts.append(str(a.get("value", a.get("description", ""))))
            self.console.append((time.time() - self.started, " ".join(parts)))
        elif method == "Network.requestWillBeSent":
            self.requests.append(msg["params"]["request"]["url"])
        elif method == "Runtime.exceptionThrown":
            d = msg["params"]["exceptionDetails"]
            self.exceptions.append(d.get("exception", {}).get("description", d.get("text")))

    def call(self, method, **params):
        self.next_id += 1
        my = self.next_id
        self.ws.send(json.dumps({"id": my, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == my:
                if "error" in msg:
                    raise RuntimeError("%s: %s" % (method, msg["error"]))
                return msg.get("result", {})
            self._handle(msg)

    def pump(self, seconds):
        """Reads events for `seconds`."""
        end = time.time() + seconds
        while time.time() < end:
            self.ws.settimeout(max(0.01, end - time.time()))
            try:
                self._handle(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                pass
        self.ws.settimeout(60)

    def navigate(self, url):
        self.started = time.time()
        self.console.clear()
        self.call("Page.navigate", url=url)

    def evaluate(self, expression):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                      awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError("page script failed: %s" % r["exceptionDetails"])
        return r.get("result", {}).get("value")

    def wait_console(self, pattern, timeout):
        """The first console line matching `pattern` (a regex), waiting up to `timeout` s."""
        rx = re.compile(pattern)
        end = time.time() + timeout
        seen = 0
        while True:
            for _, text in self.console[seen:]:
                if rx.search(text):
                    return text
            seen = len(self.console)
            if time.time() > end:
                return None
            self.pump(0.2)

    def wait_for(self, expression, timeout):
        """Polls a page expression until it is truthy; returns its value or None."""
        end = time.time() + timeout
        while time.time() < end:
            try:
                v = self.evaluate(expression)
            except RuntimeError as e:
                # Asked while the page navigates (a reload under way): no answer yet, not a fault.
                if "navigated or closed" not in str(e) and "Cannot find context" not in str(e):
                    raise
                v = None
            if v:
                return v
            self.pump(0.2)
        return None

    def game(self, line):
        """One automation console command in the page; its answer without the final newline."""
        return self.evaluate("cargohaul.console(%s)" % json.dumps(line)).rstrip("\n")

    def screenshot(self, path):
        import base64
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def touch(self, kind, points):
        """kind: touchStart / touchMove / touchEnd; points: [(id, x, y)] in CSS pixels."""
        self.call("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1}
                               for i, x, y in points])

    def close(self):
        self.ws.close()

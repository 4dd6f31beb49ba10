// The page around the game: checks the browser can run it, shows the download's progress, turns
// the address's parameters into the game's command line, and starts the game's module.
//
//   index.html?level=1:1&autopilot      the same as: cargohaul --level 1:1 --autopilot
//
// Nothing is fetched from any host but the page's own. The automation console is reachable from
// the page's script as cargohaul.console("click PlayBtn"), which answers the command's lines.
"use strict";

(() => {
  const loading = document.getElementById("loading");
  const fill = loading.querySelector(".fill");
  const status = loading.querySelector(".status");

  function showMessage(title, detail) {
    loading.style.display = "none";
    const box = document.getElementById("message");
    box.querySelector("h1").textContent = title;
    box.querySelector(".detail").textContent = detail;
    box.style.display = "flex";
    console.error("cargohaul: " + title + " " + detail);
  }

  // WebGL 2 is what the game draws with; without it there is nothing to start.
  const probe = document.createElement("canvas").getContext("webgl2");
  if (!probe) {
    showMessage("This browser cannot show Cargo Haul.",
                "The game needs WebGL 2, which this browser or device does not offer " +
                "(or it is turned off). Try an up-to-date Chrome, Firefox, Edge or Safari.");
    return;
  }
  if (typeof WebAssembly !== "object") {
    showMessage("This browser cannot run Cargo Haul.", "The game needs WebAssembly.");
    return;
  }

  // ?level=1:1&autopilot&seed=3 -> --level 1:1 --autopilot --seed 3
  const args = [];
  for (const [key, value] of new URLSearchParams(location.search)) {
    if (!/^[a-z][a-z-]*$/.test(key)) continue;
    args.push("--" + key);
    if (value !== "") args.push(value);
  }

  // Bytes loaded of the game's code and its packaged data, for the bar.
  const progress = { wasm: [0, 0], data: [0, 0] };
  function showProgress() {
    const loaded = progress.wasm[0] + progress.data[0];
    const total = Math.max(progress.wasm[1] + progress.data[1], loaded, 1);
    fill.style.width = (100 * loaded / total).toFixed(1) + "%";
    status.textContent = "Loading… " + (loaded / 1048576).toFixed(1) + " of " +
                         (total / 1048576).toFixed(1) + " MB";
  }

  // The code is fetched here rather than by the module so that its bytes show on the bar.
  async function fetchWasm(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error("HTTP " + response.status + " for " + url);
    const length = Number(response.headers.get("Content-Length")) || 0;
    // A compressed transfer's length counts compressed bytes; the bar then only estimates.
    progress.wasm[1] = length;
    if (!response.body) return response.arrayBuffer();
    const reader = response.body.getReader();
    const chunks = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      received += value.length;
      progress.wasm[0] = received;
      if (received > progress.wasm[1]) progress.wasm[1] = received;
      showProgress();
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const c of chunks) { bytes.set(c, at); at += c.length; }
    return bytes.buffer;
  }

  const canvas = document.getElementById("canvas");
  window.Module = {
    canvas,
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      // The data package reports "Downloading data... (LOADED/TOTAL)".
      const m = /\((\d+)\/(\d+)\)/.exec(text || "");
      if (m) {
        progress.data = [Number(m[1]), Number(m[2])];
        showProgress();
      }
    },
    instantiateWasm: (imports, receive) => {
      fetchWasm("cargohaul.wasm")
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((result) => receive(result.instance))
        .catch((e) => showMessage("Cargo Haul could not start.", String(e)));
      return {};
    },
    onFirstFrame: (ms) => {
      loading.style.display = "none";
      document.body.classList.add("playing");
      canvas.focus();
      console.log("cargohaul: first frame " + ms.toFixed(0) + " ms after navigation");
      window.cargohaul.firstFrameMs = ms;
    },
    onAbort: (what) => showMessage("Cargo Haul stopped.", String(what)),
  };

  window.cargohaul = {
    firstFrameMs: -1,
    // One automation console command; its answer lines as one string.
    console: (line) => Module.ccall("ch_console_execute", "string", ["string"], [line]),
  };

  showProgress();
  const script = document.createElement("script");
  script.src = "cargohaul.js";
  script.onerror = () => showMessage("Cargo Haul could not load.", "cargohaul.js is missing.");
  document.body.appendChild(script);
})();

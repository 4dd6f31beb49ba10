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

  // The code is fetched here rather than by the module so that its bytes show on the bar; it is
  // compiled while it streams in.
  async function instantiateWasm(url, imports) {
    const response = await fetch(url);
    if (!response.ok) throw new Error("HTTP " + response.status + " for " + url);
    // A compressed transfer's length counts compressed bytes; the bar then only estimates.
    progress.wasm[1] = Number(response.headers.get("Content-Length")) || 0;
    const reader = response.body.getReader();
    const counted = new ReadableStream({
      async pull(controller) {
        const { done, value } = await reader.read();
        if (done) {
          controller.close();
          return;
        }
        progress.wasm[0] += value.length;
        if (progress.wasm[0] > progress.wasm[1]) progress.wasm[1] = progress.wasm[0];
        showProgress();
        controller.enqueue(value);
      },
    });
    const streamed = new Response(counted, { headers: { "Content-Type": "application/wasm" } });
    if (WebAssembly.instantiateStreaming)
      return (await WebAssembly.instantiateStreaming(streamed, imports)).instance;
    return (await WebAssembly.instantiate(await streamed.arrayBuffer(), imports)).instance;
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
      instantiateWasm("cargohaul.wasm", imports)
        .then((instance) => receive(instance))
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
    // The runtime is up (code compiled, data unpacked, saves read): main starts next.
    onRuntimeInitialized: () => { window.cargohaul.runtimeReadyMs = performance.now(); },
  };

  window.cargohaul = {
    firstFrameMs: -1,
    runtimeReadyMs: -1,
    // One automation console command; its answer lines as one string.
    console: (line) => Module.ccall("ch_console_execute", "string", ["string"], [line]),
  };

  showProgress();
  const script = document.createElement("script");
  script.src = "cargohaul.js";
  script.onerror = () => showMessage("Cargo Haul could not load.", "cargohaul.js is missing.");
  document.body.appendChild(script);
})();

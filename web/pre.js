// Runs inside the game's module before its main: where the game finds its files in the tab, and
// the saves kept in the browser's IndexedDB.
//
// The data folder (/save/cargohaul) lives on an IndexedDB-backed file system. It is read back
// before the game starts; a write to it is copied to IndexedDB within a second, and at once when
// the tab is hidden or left, so a closed tab keeps what the game had committed.

// No keyboard input on the standard input: a read there ends at once.
Module["stdin"] = () => null;

Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(() => {
  ENV["CARGOHAUL_ASSETS"] = "/assets";
  ENV["CARGOHAUL_CONTENT"] = "/content";
  ENV["XDG_DATA_HOME"] = "/save";
  FS.mkdir("/save");
  FS.mount(IDBFS, {}, "/save");

  const saves = { dirty: false, busy: false, timer: 0, flushes: 0 };
  const kFlushDelayMs = 250;

  function flush() {
    if (saves.timer) clearTimeout(saves.timer);
    saves.timer = 0;
    if (saves.busy || !saves.dirty) return;
    saves.dirty = false;
    saves.busy = true;
    FS.syncfs(false, (err) => {
      saves.busy = false;
      if (err) console.error("saves: could not store the data folder in IndexedDB: " + err);
      saves.flushes++;
      if (saves.dirty) flush();
    });
  }
  function changed(path) {
    if (typeof path !== "string" || !path.startsWith("/save/")) return;
    saves.dirty = true;
    if (!saves.timer && !saves.busy) saves.timer = setTimeout(flush, kFlushDelayMs);
  }
  function pathOfFd(fd) {
    const stream = FS.getStream(fd);
    return stream ? stream.path : undefined;
  }

  // Every way the game changes the folder: writes (SQLite's pages and log), renames (atomic file
  // replacement), removals, new folders, truncation.
  const wrap = (name, pathOf) => {
    const original = FS[name];
    FS[name] = function (...args) {
      const result = original.apply(this, args);
      changed(pathOf(...args));
      return result;
    };
  };
  function watchChanges() {
    wrap("write", (stream) => stream && stream.path);
    wrap("rename", (from, to) => to);
    wrap("unlink", (path) => path);
    wrap("rmdir", (path) => path);
    wrap("mkdir", (path) => path);
    wrap("truncate", (path) => (typeof path === "string" ? path : undefined));
    wrap("ftruncate", (fd) => pathOfFd(fd));
  }

  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") flush();
  });
  window.addEventListener("pagehide", flush);
  Module["saves"] = { flush, state: saves };

  addRunDependency("saves");
  FS.syncfs(true, (err) => {
    if (err) console.error("saves: could not read the data folder from IndexedDB: " + err);
    // Only the game's own changes are copied back, not the files just read.
    watchChanges();
    removeRunDependency("saves");
  });
});

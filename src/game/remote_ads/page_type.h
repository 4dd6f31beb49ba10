// The screens that report themselves to the configuration object when they are shown.
#pragma once

// Values 3 and 4 are reserved: they keep their numbers so the values after them never shift, and
// they are handled like `settings`.
enum class PageType : int {
  none = 0,
  menu = 1,
  settings = 2,
  modeselection = 5,
  levelselection = 6,
  characterselection = 7,
  upgrade = 8,
  loading = 9,
  playarea = 10,
  pause = 11,
  exit = 12,
  prelc = 13,
  prelf = 14,
  revive = 15,
  levelcomplete = 16,
  levelfail = 17,
};

// 1 to 17: the values a page may report; anything else is ignored.
inline bool isReportablePage(PageType page) {
  const int v = static_cast<int>(page);
  return v >= 1 && v <= 17;
}

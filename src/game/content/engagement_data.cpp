/*
 * Reads the engagement sheet: bonus amounts, notification delays and texts, and two legal host
 * names. One pass over the entries fills the sheet and notes which required keys appeared; checks
 * that need the whole file, such as missing keys and too few texts, run after it. The reader holds
 * the first error, and every stage looks at it before going on, so a rejected file yields that
 * error and no sheet.
 */
#include "game/content/engagement_data.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace content {

// Counts the characters since the last dot, so an empty label fails wherever it stands: "a..b" at
// the second dot, "a." at the final return. Slashes and colons are refused, which keeps out
// schemes, paths and ports.
bool isHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t label = 0;
  for (char c : host) {
    if (c == '.') {
      if (label == 0) return false;
      label = 0;
      continue;
    }
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    if (++label > 63) return false;
  }
  return label > 0;
}

Result<EngagementSheet> parseEngagement(std::string_view text, const std::string& fileName) {
  DataReader r(fileName);
  EngagementSheet sheet;
  bool hosts[2] = {false, false};
  bool welcome = false, daily = false, durations = false;
  // A bad value stops the read with `out` partly filled, so callers must test the result before
  // using the list.
  auto readInts = [&](const Entry& e, std::size_t min, std::size_t max, int lo, int hi,
                      std::vector<int>& out) {
    if (!r.expectValues(e, min, max)) return false;
    out.clear();
    for (const std::string& v : e.values) {
      int n = 0;
      if (!r.toInt(e.line, v, e.key, n, lo, hi)) return false;
      out.push_back(n);
    }
    return true;
  };
  // Keys that may appear once (titles and texts are repeatable; legalHost once per label).
  std::vector<std::string> seen;
  const auto once = [&](const Entry& e) {
    if (std::find(seen.begin(), seen.end(), e.key) == seen.end()) {
      seen.push_back(e.key);
      return true;
    }
    return r.fail(e.line, "duplicate key " + quoteText(e.key));
  };
  for (const Entry& e : r.entries(text)) {
    // Splitting the text can itself fail, for instance on an open quote.
    if (r.failed()) break;
    bool ok = true;
    if (e.key != "legalHost" && e.key != "title" && e.key != "text" && !once(e)) break;
    if (e.key == "legalHost") {
      int label = 0;
      ok = r.expectValues(e, 2) &&
           r.toChoice(e.line, e.values[0], "label", {"TarvelGames", "PelmoraStudio"}, label);
      if (ok && !isHostName(e.values[1]))
        ok = r.fail(e.line, "legalHost needs a bare host name (the address is always https), not " +
                                quoteText(e.values[1]));
      // `label` is the position in the choice list, 0 or 1, and indexes both `hosts` and
      // `legalHosts`.
      if (ok && hosts[label]) ok = r.fail(e.line, "duplicate key 'legalHost' for " + e.values[0]);
      if (ok) {
        sheet.legalHosts[static_cast<std::size_t>(label)] = e.values[1];
        hosts[label] = true;
      }
    } else if (e.key == "welcomeBonus") {
      ok = r.expectValues(e, 1) &&
           r.toInt(e.line, e.values[0], e.key, sheet.welcomeBonus, 0, 1000000);
      welcome = true;
    } else if (e.key == "dailyBonus") {
      std::vector<int> amounts;
      ok = readInts(e, kBonusDays, kBonusDays, 0, 1000000, amounts);
      // Testing `ok` here keeps a partly read list out of the sheet.
      for (std::size_t i = 0; ok && i < amounts.size(); ++i)
        sheet.dailyBonus[i] = amounts[i];
      daily = true;
    } else if (e.key == "notificationDurations") {
      // A week of hours at most per step keeps every fire time well inside the clock's range.
      ok = readInts(e, 0, 32, 1, 24 * 365, sheet.notificationDurations);
      durations = true;
    } else if (e.key == "randomTitles") {
      ok = r.expectValues(e, 1) && r.toBool(e.line, e.values[0], e.key, sheet.randomTitles);
    } else if (e.key == "randomText") {
      ok = r.expectValues(e, 1) && r.toBool(e.line, e.values[0], e.key, sheet.randomText);
    } else if (e.key == "title") {
      ok = r.expectValues(e, 1);
      if (ok) sheet.notificationTitles.push_back(e.values[0]);
    } else if (e.key == "text") {
      ok = r.expectValues(e, 1);
      if (ok) sheet.notificationTexts.push_back(e.values[0]);
    } else {
      ok = r.fail(e.line, "unknown key " + quoteText(e.key));
    }
    if (!ok) break;
  }
  if (!r.failed()) {
    if (!hosts[0] || !hosts[1])
      r.fail(0, "needs a legalHost line for TarvelGames and for PelmoraStudio");
    else if (!welcome || !daily || !durations)
      r.fail(0, "needs welcomeBonus, dailyBonus and notificationDurations");
  }
  // Titles and texts taken in order must cover the series; a random pick needs one to draw.
  const std::size_t series = sheet.notificationDurations.size();
  // With three durations, two titles fail when taken in order but pass when picked at random. An
  // empty duration list needs neither titles nor texts.
  if (!r.failed() && series > 0) {
    auto enough = [&](const std::vector<std::string>& list, bool random) {
      return random ? !list.empty() : list.size() >= series;
    };
    if (!enough(sheet.notificationTitles, sheet.randomTitles) ||
        !enough(sheet.notificationTexts, sheet.randomText))
      r.fail(0, "too few titles or texts for " + std::to_string(series) + " notifications");
  }
  return finish(r, !r.failed(), std::move(sheet));
}

Result<EngagementSheet> loadEngagement(const std::string& assetsDir) {
  return loadWith(assetsDir + "/engagement.cfg", parseEngagement);
}

}  // namespace content

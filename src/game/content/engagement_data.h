// assets/engagement.cfg: the numbers and texts of the first launch, the daily bonus and the
// reminders (see docs/data-formats.md).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/content/data_file.h"

namespace content {

inline constexpr int kBonusDays = 7;

struct EngagementSheet {
  // Content host of each publishing label (TarvelGames, PelmoraStudio): a bare host name; the
  // legal documents are read from https://HOST/privacypolicy.txt and https://HOST/useagreement.txt.
  std::array<std::string, 2> legalHosts;
  int welcomeBonus = 0;
  std::array<int, kBonusDays> dailyBonus{};
  std::vector<std::string> notificationTitles;
  std::vector<std::string> notificationTexts;
  bool randomTitles = false;
  bool randomText = false;
  std::vector<int> notificationDurations;  // hours
};

// A host name as a URL may carry it: letters, digits, dots and hyphens, no empty label.
bool isHostName(std::string_view host);

Result<EngagementSheet> parseEngagement(std::string_view text, const std::string& fileName);
Result<EngagementSheet> loadEngagement(const std::string& assetsDir);

}  // namespace content

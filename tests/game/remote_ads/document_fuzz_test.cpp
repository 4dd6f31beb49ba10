// Mutated configuration documents through every reader of them: the configuration reader, the
// more-games panels and the exit page. Seeded, a fixed number of rounds: nothing may crash, hang
// or trip a sanitizer, and every reader must either finish or stop with an error line.
#include <gtest/gtest.h>

#include <random>

#include "game/promo/exit_page.h"
#include "game/promo/more_games.h"
#include "game/remote_ads/xml_reader.h"
#include "game/scenes/promo_panels.h"
#include "platform/web/xml.h"
#include "support/remote_rig.h"

namespace {

// Values that have broken parsers before: empty, signs, huge, fractions, other scripts.
const char* const kValues[] = {"",
                               "-1",
                               "0",
                               "1",
                               "2",
                               "2147483647",
                               "-2147483648",
                               "99999999999",
                               "1_",
                               "_",
                               "3__5",
                               "+",
                               " 7",
                               "1.5",
                               "\xc3\xa9",
                               "javascript:x",
                               "pictures/../../etc/passwd",
                               "%00"};

std::string mutate(std::string doc, std::mt19937_64& rng) {
  const int steps = 1 + static_cast<int>(rng() % 4);
  for (int s = 0; s < steps && !doc.empty(); ++s) {
    const size_t at = rng() % doc.size();
    // Value swaps come up most: they keep the document well-formed and reach the readers.
    switch (const int kind = static_cast<int>(rng() % 9); kind > 5 ? 3 : kind) {
      case 0:  // flip a byte
        doc[at] = static_cast<char>(rng() % 256);
        break;
      case 1:  // cut a piece out
        doc.erase(at, rng() % 40);
        break;
      case 2:  // repeat a piece
        doc.insert(at, doc.substr(at, rng() % 80));
        break;
      case 3: {  // replace an attribute value with a nasty one
        const size_t q = doc.find('"', at);
        const size_t end = q == std::string::npos ? q : doc.find('"', q + 1);
        if (end != std::string::npos)
          doc.replace(q + 1, end - q - 1, kValues[rng() % std::size(kValues)]);
        break;
      }
      case 4:  // a digit more or less
        doc.insert(at, 1, static_cast<char>('0' + rng() % 10));
        break;
      default:  // cut the document short
        doc.resize(at);
        break;
    }
  }
  return doc;
}

TEST(DocumentFuzz, MutatedDocumentsNeverBreakTheirReaders) {
  test::RemoteRig rig;
  rig.create("http://127.0.0.1:1/unreachable.xml");
  engine::Engine& e = *rig.engine;
  const std::string seeds[] = {
      test::readFile(test::kSampleContent / "adsetup.xml"),
      test::readFile(test::kSampleContent / "commonmenuadxml" / "simulation.xml"),
  };
  std::mt19937_64 rng(20261224);
  constexpr int kRounds = 20000;
  int parsed = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::string doc = mutate(seeds[round % 2], rng);
    std::string error;
    std::optional<web::XmlDocument> xml = web::XmlDocument::parse(doc, error);
    if (!xml) continue;
    ++parsed;
    engine::GameObject* canvas = nullptr;
    MoreGames* more = nullptr;
    ExitPage* exit = nullptr;
    e.batch([&] {
      canvas = &e.createObject("Canvas");
      canvas->addComponent<engine::Canvas>();
      more = &scenes::buildMoreGamesPanels(e, *canvas, canvas);
      exit = &scenes::buildExitPages(e);
    });
    rig.reader->GetXMlData(*xml);
    rig.reader->ReadCategoryDocument(*xml);
    more->ReadDocument(*xml);
    exit->ReadDocument(*xml);
    // The panels' operations on whatever was built.
    for (int i = 0; i < 3; ++i) {
      more->EnableMoreGamesAd();
      more->EnableNativeAd();
    }
    more->ShowLCAd();
    more->DisableMoreGamesAd();
    more->DisableNativeAd();
    e.destroy(*canvas);
    e.destroy(exit->gameObject());
    e.runFrame(1.0f / 60.0f);
    e.log().drain();
  }
  // The mutations must leave enough documents readable to exercise the readers.
  EXPECT_GT(parsed, kRounds / 4);
}

}  // namespace

/*
 * Builds the promotional parts of the interface and the exit question: picture tiles for other
 * games, a button for them, the studio names and two exit pages. Each builder creates its objects,
 * then hands references to the behaviour that works with them at run time, so the order inside a
 * builder is objects first, wiring after. Pictures are not loaded here, so tiles start as plain
 * coloured images. The studio names also read GameConfigs::instance, which has to exist beforehand
 * for either name to start visible.
 */
#include "game/scenes/promo_panels.h"

#include "game/promo/scroll_list.h"
#include "game/remote_ads/game_configs.h"
#include "game/scenes/widgets.h"
#include "game/ui/modal_layer.h"

namespace scenes {

using namespace widgets;

namespace {

// Until its picture arrives an entry is a dark tile.
constexpr engine::Color kTile = palette::kRecess;

// A tappable picture tile: an image, a button bound to `handler` of the tile's behaviour T.
template <class T>
engine::GameObject& tile(engine::Engine& e, engine::GameObject& parent, std::string name,
                         Place place, void (T::*handler)()) {
  // T is deduced from the handler, so the member pointer passed in decides both which behaviour is
  // added and which method a tap runs. A method inherited from a base class would deduce the base
  // and add that instead.
  engine::Button& b = button(e, parent, std::move(name), place, "", {});
  b.getComponent<engine::Image>()->color = kTile;
  T& tap = b.gameObject().template addComponent<T>();
  b.onClick.bind(tap, handler);
  return b.gameObject();
}

}  // namespace

// Icon and native ad each come as a pair: an inactive template and an empty group at the same
// Place, which marks where the copy goes. Using one Place for both keeps them aligned when the
// position or size changes.
MoreGames& buildMoreGamesPanels(engine::Engine& e, engine::GameObject& canvas,
                                engine::GameObject* lcAdParent) {
  engine::GameObject& root = e.createObject("MoreGames", &canvas);
  // The root covers the whole canvas, so the tiles' anchors such as kRight refer to the screen's
  // edges.
  root.addComponent<engine::RectTransform>().stretchToParent();
  MoreGames& more = root.addComponent<MoreGames>();

  // Icon: the template doubles as the panel's frame; the copy shown sits on top of it.
  const Place icon{kRight, {-110, 40}, {150, 150}};
  engine::GameObject& iconTemplate =
      tile(e, root, "MoreGamesAd", icon, &OnMoreGamesAdClicked::MoreGamesAdCLicked);
  label(e, iconTemplate, "Caption", {kBottom, {0, -20}, {200, 30}}, "MORE GAMES", 20, true);
  iconTemplate.setActive(false);
  engine::GameObject& iconPos = group(e, root, "MoreGamesAdPos", icon);
  more.moreGamesAdObj = &iconTemplate;
  more.moreGamesAdPos = &iconPos;

  // Above the banner's strip, in the corner the main menu keeps free for it.
  const Place native{kBottomRight, {-230, aboveBanner(200) + 20}, {400, 200}};
  // The 200 passed to aboveBanner is the tile's own height, so the two numbers change together.
  engine::GameObject& nativeTemplate =
      tile(e, root, "NativeAd", native, &OnNativeAdClicked::NativeAdClicked);
  label(e, nativeTemplate, "Caption", {kTopLeft, {22, 12}, {40, 22}}, "AD", 18, true);
  nativeTemplate.setActive(false);
  engine::GameObject& nativePos = group(e, root, "NativeAdPos", native);
  more.nativeAdObj = &nativeTemplate;
  more.nativeAdPos = &nativePos;

  // With a null parent, lcAdObj and LcAdImg keep their initial values and no level-complete tile
  // exists.
  if (lcAdParent) {
    // Beside the level-complete panel, at the screen's left edge.
    const Place place{{0, 0.5f}, {135, 0}, {250, 125}};
    engine::GameObject& lc = group(e, *lcAdParent, "LcAd", place, false);
    engine::Button& b = button(e, lc, "LcAdBtn", {kCenter, {0, 0}, place.size}, "", {});
    engine::Image& img = *b.getComponent<engine::Image>();
    img.color = kTile;
    // Unlike the two tiles above, this tap goes straight to MoreGames, with no behaviour on the
    // tile itself.
    b.onClick.bind(more, &MoreGames::LcAdClicked);
    more.lcAdObj = &lc;
    lcAdParent->addComponent<LcAdOnPage>();
    more.LcAdImg = &img;
  }
  return more;
}

// The caller chooses the position but the size is fixed here. The main menu computes its offset
// with aboveBanner(70), which repeats this height.
engine::GameObject& buildMoreGamesButton(engine::Engine& e, engine::GameObject& parent,
                                         engine::Vec2 anchor, engine::Vec2 offset) {
  engine::Button& b =
      button(e, parent, "MoreGamesBtn", {anchor, offset, {230, 70}}, "button", "MORE GAMES");
  b.gameObject().addComponent<MoreGamesBtn>();
  return b.gameObject();
}

engine::GameObject& buildCompanyLogos(engine::Engine& e, engine::GameObject& parent, Place place) {
  engine::GameObject& box = group(e, parent, "CompanyLogos", place);
  auto& logos = box.addComponent<SettingsCompanyLogo>();
  const GameConfigs* configs = GameConfigs::instance.get();
  const char* names[] = {"TARVEL GAMES", "PELMORA STUDIO"};
  for (int i = 0; i < 2; ++i) {
    engine::Text& t = heading(e, box, i == 0 ? "TarvelGamesLogo" : "PelmoraStudioLogo",
                              {kCenter, {0, 0}, place.size}, names[i], 30);
    // Both names occupy the same place, so at most one may be active. A companyName of 0 shows the
    // first and 1 the second; without a configuration object, or with another value, both start
    // hidden.
    t.gameObject().setActive(configs && static_cast<int>(configs->companyName) == i);
    // The index in companyLogos equals the companyName value, so the order of the names matters.
    logos.companyLogos.emplace_back(&t.gameObject());
  }
  return box;
}

ExitPage& buildExitPages(engine::Engine& e) {
  engine::GameObject& canvas = e.createObject("ExitCanvas");
  canvas.addComponent<engine::Canvas>().sortingOrder = 20;
  // The behaviour sits on the canvas, not on either page, so hiding a page does not disable it.
  ExitPage& exit = canvas.addComponent<ExitPage>();
  // Dark enough, and the panels solid, that the page behind (the menu's big title) does not
  // read through the question.
  const engine::Color dim = palette::kDimExit;
  const engine::Color solid = palette::kSolid;

  // With ads: the maker's games in a row that scrolls, then quit or stay.
  engine::GameObject& withAds = page(e, canvas, "ExitWithInternet", dim, false);
  withAds.addComponent<ui::ModalLayer>();
  image(e, withAds, "Panel", {kCenter, {0, 0}, {1000, 600}}, "panel", solid);
  heading(e, withAds, "Title", {kCenter, {0, 235}, {900, 70}}, "LEAVE CARGO HAUL?", 46);
  label(e, withAds, "Subtitle", {kCenter, {0, 180}, {900, 40}}, "Try our other games", 28);
  engine::GameObject& list = group(e, withAds, "ExitAdsList", {kCenter, {0, 0}, {700, 240}});
  list.addComponent<engine::Image>().color = palette::kShade;
  ScrollList& scroll = list.addComponent<ScrollList>();
  // Width and spacing make three entries fill the 700 wide list exactly: 3 * 220 + 2 * 20 = 700.
  // One entry to the next is 240.
  scroll.itemWidth = 220;
  scroll.spacing = 20;
  engine::GameObject& content = group(e, list, "Content", {kCenter, {0, 0}, {700, 240}});
  scroll.content = &content;
  button(e, withAds, "ExitAds_BackBtn", {kCenter, {-410, 0}, {64, 64}}, "arrow_left")
      .onClick.bind(scroll, &ScrollList::StepBack);
  button(e, withAds, "ExitAds_OnBtn", {kCenter, {410, 0}, {64, 64}}, "arrow_right")
      .onClick.bind(scroll, &ScrollList::StepOn);
  button(e, withAds, "ExitAd_QuitBtn", {kCenter, {-150, -220}, {240, 80}}, "button", "QUIT")
      .onClick.bind(exit, &ExitPage::QuitGame);
  // The page to close travels as a bound argument, which lets both exit pages share one handler.
  button(e, withAds, "ExitAd_CloseBtn", {kCenter, {150, -220}, {240, 80}}, "button_video",
         "PLAY ON")
      .onClick.bind(exit, &ExitPage::CloseExitObj, engine::Ref<engine::GameObject>(&withAds));

  // The entry template: a picture tile that opens its game's link.
  engine::GameObject& entry = e.createTemplate("ExitAdEntry");
  auto& rect = entry.addComponent<engine::RectTransform>();
  // The width has to match scroll.itemWidth, or the entries and the scroll steps drift apart.
  rect.sizeDelta = {220, 220};
  auto& img = entry.addComponent<engine::Image>();
  img.color = kTile;
  auto& tap = entry.addComponent<OnExitAdClicked>();
  entry.addComponent<engine::Button>().onClick.bind(tap, &OnExitAdClicked::ExitAdClicked);

  // Without ads: only the question.
  engine::GameObject& plain = page(e, canvas, "ExitWithoutInternet", dim, false);
  plain.addComponent<ui::ModalLayer>();
  image(e, plain, "Panel", {kCenter, {0, 0}, {700, 380}}, "panel", solid);
  heading(e, plain, "Title", {kCenter, {0, 90}, {640, 70}}, "LEAVE CARGO HAUL?", 46);
  button(e, plain, "Exit_QuitBtn", {kCenter, {-150, -80}, {240, 80}}, "button", "QUIT")
      .onClick.bind(exit, &ExitPage::QuitGame);
  button(e, plain, "Exit_CloseBtn", {kCenter, {150, -80}, {240, 80}}, "button_video", "PLAY ON")
      .onClick.bind(exit, &ExitPage::CloseExitObj, engine::Ref<engine::GameObject>(&plain));

  exit.exitWithInternet = &withAds;
  exit.exitWithoutInternet = &plain;
  exit.exitAdObj = &entry;
  // This is the same object as scroll.content, so entries placed here are the ones the arrows
  // move.
  exit.scrollContent = &content;
  return exit;
}

}  // namespace scenes

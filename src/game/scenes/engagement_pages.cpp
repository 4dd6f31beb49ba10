/*
 * Assembles the first-launch popups, the daily bonus page and the reminder manager from the shared
 * widgets and binds their buttons to the controllers. In each page builder a root object carries
 * the controller, a page below it carries the modal layer, and the controller is handed references
 * to the parts it works with. The first-launch panels start hidden. buildFirstLaunchPopups needs
 * welcomeBonus set on the configuration object beforehand, because the amount is copied into the
 * video button while the popups are built.
 */
#include "game/scenes/engagement_pages.h"

#include <string>

#include "game/engagement/daily_bonus.h"
#include "game/engagement/local_notifications.h"
#include "game/engagement/user_agreement.h"
#include "game/engagement/welcome_bonus.h"
#include "game/remote_ads/game_configs.h"
#include "game/remote_ads/rewarded_ads.h"
#include "game/scenes/widgets.h"
#include "game/ui/modal_layer.h"
#include "platform/core/engine.h"

namespace scenes {

namespace {

using namespace widgets;
using engine::Color;
using engine::Engine;
using engine::GameObject;

// Behind the first-launch popups there is no scene to dim: the loading page's colour.
constexpr Color kBackdrop = palette::kBackdrop;
// The popups' titles, a little larger than the driving scene's pages'.
constexpr PanelTitle kPopupTitle{50, 55};

// A popup's panel with its title; hidden until its page opens it.
GameObject& popupPanel(Engine& e, GameObject& parent, const std::string& name, engine::Vec2 size,
                       const std::string& title) {
  // A little below the middle: the toast slides in above it, clear of its title.
  GameObject& p =
      titledPanel(e, parent, name, {kCenter, {0, -60}, size}, title, std::nullopt, kPopupTitle);
  p.setActive(false);
  return p;
}

// Adds one centred line of body text. The y offset counts upward from the panel's middle, so lines
// at 110, 70 and 30 read from top to bottom, and the box height of 40 lets them meet without
// overlapping.
engine::Text& bodyLine(Engine& e, GameObject& parent, const std::string& name, float y,
                       const std::string& text) {
  engine::Text& t = label(e, parent, name, {kCenter, {0, y}, {700, 40}}, text, 27);
  t.color = palette::kBody;
  return t;
}

// The gift: a big coin and its amount in gold.
engine::Text& gift(Engine& e, GameObject& parent, const std::string& name, float y) {
  // The row runs from -160 to 160 and the amount's box, 230 wide around 40, from -75 to 155. That
  // leaves 85 units on the left for the 80-unit coin.
  GameObject& row = group(e, parent, name + "Row", {kCenter, {0, y}, {320, 90}});
  engine::Text& amount = coinAmount(e, row,
                                    {.coinName = "Coin",
                                     .coinSize = 80,
                                     .coinX = 45,
                                     .amountName = name,
                                     .amount = {kCenter, {40, 0}, {230, 90}},
                                     .fontSize = 64});
  amount.color = palette::kTitle;
  // No number is given to the label here; the caller stores the returned text in its controller.
  return amount;
}

}  // namespace

UserAgreement& buildUserAgreement(Engine& e, GameObject& canvas) {
  // Hidden: showing it opens the popup.
  GameObject& root = page(e, canvas, "UserAgreement", Color::clear(), false);
  // The controller sits on the hidden root, while the backdrop and the popup are separate children
  // it can reach through bg and popup.
  auto& agreement = root.addComponent<UserAgreement>();
  agreement.bg = page(e, root, "UserAgreementBg", kBackdrop);
  agreement.bg->addComponent<ui::ModalLayer>();
  GameObject& popup = popupPanel(e, root, "UserAgreementPopup", {780, 500}, "BEFORE YOU DRIVE");
  agreement.popup = popup;
  bodyLine(e, popup, "Line1", 110, "Welcome to Cargo Haul! Please read our");
  bodyLine(e, popup, "Line2", 70, "Terms of Use and Privacy Policy.");
  bodyLine(e, popup, "Line3", 30, "By tapping I AGREE you accept both.");
  // Makes one of the two document buttons; the member pointer selects what its tap opens.
  // Capturing by reference is fine because the lambda is used only inside this function. At 300
  // wide, the buttons at -165 and 165 cover -315 to -15 and 15 to 315, leaving a gap of 30 within
  // the 780-wide panel.
  auto link = [&](const char* name, const char* caption, float x, void (UserAgreement::*open)()) {
    engine::Button& b = button(e, popup, name, {kCenter, {x, -60}, {300, 70}}, "button", caption);
    b.gameObject().getComponent<engine::Image>()->color = palette::kBlue;
    b.onClick.bind(agreement, open);
  };
  link("TermsBtn", "Terms of Use", -165, &UserAgreement::TermsOfService);
  link("PrivacyBtn", "Privacy Policy", 165, &UserAgreement::PrivacyPolicy);
  button(e, popup, "AgreeBtn", {kBottom, {0, 75}, {320, 90}}, "button", "I AGREE")
      .onClick.bind(agreement, &UserAgreement::AgreeBtnClicked);
  return agreement;
}

WelcomeBonus& buildWelcomeBonus(Engine& e, GameObject& canvas, int videoRewardCoins) {
  // Active from the start, unlike the agreement's root; the two panels below are what starts
  // hidden.
  GameObject& root = page(e, canvas, "WelcomeBonus", Color::clear(), true);
  auto& bonus = root.addComponent<WelcomeBonus>();
  bonus.bg = page(e, root, "WelcomeBonusBg", kBackdrop);
  bonus.bg->addComponent<ui::ModalLayer>();

  GameObject& popup = popupPanel(e, root, "WelcomeBonusPopup", {640, 460}, "WELCOME BONUS");
  bonus.popup = popup;
  bodyLine(e, popup, "Line1", 95, "A gift to start your first delivery:");
  bonus.welcomeBonusText = gift(e, popup, "WelcomeBonusText", 10);
  button(e, popup, "ClaimBtn", {kBottom, {0, 75}, {300, 90}}, "button", "CLAIM")
      .onClick.bind(bonus, &WelcomeBonus::BonusClaimBtnClicked);

  // Has the same size and position as the gift popup, so the two would cover each other exactly if
  // both were shown.
  GameObject& offer = popupPanel(e, root, "DoubleRewardPopup", {640, 460}, "DOUBLE IT!");
  bonus.doubleRewardPopup = offer;
  bodyLine(e, offer, "Line1", 95, "Watch a short video and take home");
  bonus.doubleRewardText = gift(e, offer, "DoubleRewardText", 10);
  engine::Button& video = button(e, offer, "WatchVideoBtn", {kBottom, {0, 75}, {340, 90}},
                                 "button_video", "WATCH VIDEO");
  // RewardedAds looks for a button on its own object when it is created and binds the tap itself,
  // so it must be added to the object that already has the button, and no onClick is bound here.
  auto& reward = video.gameObject().addComponent<RewardedAds>();
  // The plain coin reward is the right kind here: for a gift of 500 it adds 500, making 1000 with
  // the gift, whereas doublesCoins would add 1000 and make 1500. It is also the only kind that
  // calls closeWelcomeBonusDoubleReward.
  reward.rewardtype = RewardedAds::RewardType::coins;
  // The video pays the gift once more, which makes it double.
  reward.videoRewardCoins = videoRewardCoins;
  // The same handler runs when the video's coins arrive, through the callback set in
  // buildFirstLaunchPopups, so it has to work both with and without a reward.
  closeButton(e, offer, "CloseBtn")
      .onClick.bind(bonus, &WelcomeBonus::DoubleReward_CloseBtnClicked);
  return bonus;
}

DailyBonusController& buildDailyBonus(Engine& e, GameObject& canvas,
                                      const content::EngagementSheet& sheet) {
  GameObject& root = page(e, canvas, "DailyBonus", Color::clear(), true);
  auto& controller = root.addComponent<DailyBonusController>();
  GameObject& pageObj = page(e, root, "DailyBonusPage", palette::kDimDailyBonus);
  pageObj.addComponent<ui::ModalLayer>();
  controller.mPageDailyBonus = pageObj;
  // Solid, so the menu behind does not show through the tiles.
  GameObject& panel = titledPanel(e, pageObj, "Panel", {kCenter, {0, -60}, {1160, 500}},
                                  "DAILY BONUS", palette::kSolid, {52, 55});
  label(e, panel, "Subtitle", {kTop, {0, -110}, {1000, 40}}, "Come back every day for more coins",
        26)
      .color = palette::kBody;
  constexpr float kTileW = 140, kGap = 14;
  for (int b = 0; b < content::kBonusDays; ++b) {
    // Subtracting 3 centres a row of seven: tiles stand 154 apart, the first at -462, the fourth
    // at 0 and the seventh at 462. The outer edges reach 532, inside the panel's half width of
    // 580. A different number of days needs another middle index and a new check of the width.
    const float x = (static_cast<float>(b) - 3) * (kTileW + kGap);
    const std::string name = "Day" + std::to_string(b + 1);
    DayHandler day;
    day.mDay = name;
    day.mDayRewardType = DayRewardType::Coins;
    // Amounts are indexed from 0 while names count from 1, so entry 0 belongs to Day1.
    day.mRewardAmount = sheet.dailyBonus[static_cast<std::size_t>(b)];
    engine::Image& tile = image(e, panel, name, {kCenter, {x, 10}, {kTileW, 200}}, "panel");
    day.mImageDay = tile;
    // Every tile is built with the same caption and a zero amount; the day's entry keeps
    // references to both texts so that they can be changed later.
    day.mTextDay =
        label(e, tile.gameObject(), "DayText", {kTop, {0, -28}, {kTileW, 40}}, "DAY", 26, true);
    image(e, tile.gameObject(), "Coin", {kCenter, {0, 0}, {64, 64}}, "coin");
    day.mTextReward =
        label(e, tile.gameObject(), "RewardText", {kBottom, {0, 30}, {kTileW, 44}}, "0", 32, true);
    // The entry is copied into the list, so all its fields must be set before this line. The order
    // of insertion is the order of the days.
    controller.mDayHandler.push_back(day);
  }
  button(e, panel, "ClaimBtn", {kBottom, {0, 70}, {320, 90}}, "button", "CLAIM")
      .onClick.bind(controller, &DailyBonusController::ClaimToday);
  return controller;
}

FirstLaunchPopups buildFirstLaunchPopups(Engine& e, GameConfigs& configs) {
  GameObject& canvas = e.createObject("FirstLaunchCanvas");
  // Over the configuration object's loading page.
  canvas.addComponent<engine::Canvas>().sortingOrder = 11;
  UserAgreement& agreement = buildUserAgreement(e, canvas);
  // The amount is passed by value, so a later change to configs.welcomeBonus does not reach the
  // video button.
  WelcomeBonus& bonus = buildWelcomeBonus(e, canvas, configs.welcomeBonus);
  toastBox(e, canvas);
  // Whichever video's coin reward arrives while the welcome bonus is up closes its offer.
  configs.closeWelcomeBonusDoubleReward = [] {
    // Looks the popup up at each call instead of capturing the one built above: the configuration
    // object outlives scenes, and once the popup is gone the callback does nothing.
    if (WelcomeBonus* b = WelcomeBonus::instance.get()) b->DoubleReward_CloseBtnClicked();
  };
  return {agreement, bonus};
}

LocalNotificationsManager& addLocalNotificationsManager(Engine& e,
                                                        const content::EngagementSheet& sheet) {
  // Null until the lambda has run, so the batch must execute it before returning; the pointer is
  // dereferenced straight afterwards.
  LocalNotificationsManager* manager = nullptr;
  e.batch([&] {
    manager =
        &e.createObject("LocalNotificationsManager").addComponent<LocalNotificationsManager>();
    // An empty sheet, as engagementSheet returns when its file is missing or rejected, leaves the
    // manager without reminders, but the manager is still created and the returned reference is
    // valid.
    manager->notificationTitles = sheet.notificationTitles;
    manager->notificationTexts = sheet.notificationTexts;
    manager->randomTitles = sheet.randomTitles;
    manager->randomText = sheet.randomText;
    manager->notificationDurations = sheet.notificationDurations;
  });
  return *manager;
}

}  // namespace scenes

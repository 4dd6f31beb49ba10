/*
 * Builds the rate and share prompts on a scene's canvas. Both start from the same shell: an active
 * holder page, with a hidden dimming backdrop and a hidden titled panel under it. The prompt's
 * behaviour goes on the holder and is handed the backdrop and the panel, then the panel's buttons
 * are bound to its methods. Nothing is shown while building; the click handlers live in those
 * behaviours.
 */
#include "game/scenes/prompt_popups.h"

#include <string>

#include "game/engagement/rate_popup.h"
#include "game/engagement/share_app.h"
#include "game/engagement/share_popup.h"
#include "game/scenes/widgets.h"
#include "game/ui/modal_layer.h"

namespace scenes {

namespace {

using namespace widgets;
using engine::GameObject;

// The popup's holder (always active, so its behaviour exists from the start), its hidden
// backdrop and its hidden panel with a title and a message. Returns the panel.
GameObject& promptPanel(engine::Engine& e, GameObject& canvas, const std::string& name,
                        GameObject*& holder, GameObject*& bg, const std::string& title,
                        const std::string& message) {
  holder = &page(e, canvas, name, engine::Color::clear(), true);
  bg = &page(e, *holder, "Bg", palette::kDim, false);
  // Needs the Image that page() adds only when the backdrop colour has alpha, so kDim must not be
  // fully transparent: the pointer is used unchecked.
  bg->getComponent<engine::Image>()->raycastTarget = true;  // the game behind takes no taps
  bg->addComponent<ui::ModalLayer>();
  // Opaque: the page it opens over must not show through.
  GameObject& p = titledPanel(e, *holder, "Popup", {kCenter, {0, -75}, {680, 420}}, title,
                              palette::kPromptFace);
  label(e, p, "Message", {kCenter, {0, 70}, {620, 50}}, message, 28);
  p.setActive(false);
  return p;
}

void ratePopup(engine::Engine& e, GameObject& canvas) {
  GameObject* holder = nullptr;
  GameObject* bg = nullptr;
  GameObject& p =
      promptPanel(e, canvas, "RatePopup", holder, bg, "RATE US", "How do you like Cargo Haul?");
  auto& rate = holder->addComponent<RatePopup>();
  rate.bg = bg;
  rate.popup = p;
  for (int i = 0; i < 5; ++i) {
    // Centres step by 100 around the middle star, at x -200, -100, 0, 100 and 200; at 90 wide that
    // leaves gaps of 10. The handler receives 1 to 5, not the index.
    auto& star = button(e, p, "Star" + std::to_string(i + 1),
                        {kCenter, {(i - 2) * 100.0f, -15}, {90, 90}}, "star_empty");
    star.onClick.bind(rate, &RatePopup::StarsClicked, i + 1);
    // Lies exactly over the empty star. image() turns its raycast off, so a filled star still lets
    // taps reach the button beneath.
    image(e, star.gameObject(), "Filled", {kCenter, {0, 0}, {90, 90}}, "star_full")
        .gameObject()
        .setActive(false);
    // Order matters: stars[i] is the button that reports i + 1.
    rate.stars.emplace_back(&star.gameObject());
  }
  auto& toStore = button(e, p, "RateBtn", {kBottom, {0, 70}, {300, 80}}, "button", "RATE");
  toStore.onClick.bind(rate, &RatePopup::RateBtnClicked);
  // Hidden because it shares its place and size with the thank-you button, which starts visible.
  toStore.gameObject().setActive(false);
  rate.rateBtn = toStore.gameObject();
  auto& thanks = button(e, p, "ThankyouBtn", {kBottom, {0, 70}, {300, 80}}, "button", "THANK YOU");
  thanks.onClick.bind(rate, &RatePopup::ThankyouBtnClicked);
  rate.ThankyouBtn = thanks.gameObject();
}

void sharePopup(engine::Engine& e, GameObject& canvas) {
  GameObject* holder = nullptr;
  GameObject* bg = nullptr;
  GameObject& p = promptPanel(e, canvas, "SharePopup", holder, bg, "SHARE",
                              "Tell your friends about Cargo Haul!");
  auto& share = holder->addComponent<SharePopup>();
  holder->addComponent<ShareApp>();
  share.bg = bg;
  share.popup = p;
  button(e, p, "ShareBtn", {kBottom, {0, 90}, {300, 80}}, "button_video", "SHARE")
      .onClick.bind(share, &SharePopup::ShareBtnClicked);
  closeButton(e, p, "CloseBtn").onClick.bind(share, &SharePopup::CloseShare);
}

}  // namespace

void buildPromptPopups(engine::Engine& e, GameObject& canvas) {
  ratePopup(e, canvas);
  sharePopup(e, canvas);
}

}  // namespace scenes

// The engagement pages as the scenes hold them: the first-launch agreement and welcome bonus of
// the configuration scene, the daily bonus of the menu scene, and the reminder manager that the
// first scene of a launch creates. Each builder puts its page under `canvas` (a canvas on the
// 1280x720 reference) and returns its behaviour.
#pragma once

#include "game/content/engagement_data.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

class DailyBonusController;
class GameConfigs;
class LocalNotificationsManager;
class UserAgreement;
class WelcomeBonus;

namespace scenes {

// "UserAgreement": "UserAgreementBg" and "UserAgreementPopup" with "TermsBtn", "PrivacyBtn" and
// "AgreeBtn". Built hidden; showing it (the first launch's session check) opens the popup.
UserAgreement& buildUserAgreement(engine::Engine& e, engine::GameObject& canvas);

// "WelcomeBonus": "WelcomeBonusBg", "WelcomeBonusPopup" (amount "WelcomeBonusText", "ClaimBtn")
// and "DoubleRewardPopup" (amount "DoubleRewardText", the rewarded-video "WatchVideoBtn" worth
// `videoRewardCoins`, "CloseBtn"). The gift's amount comes from the configuration object.
WelcomeBonus& buildWelcomeBonus(engine::Engine& e, engine::GameObject& canvas,
                                int videoRewardCoins);

// "DailyBonus" with the page "DailyBonusPage": seven tiles "Day1" to "Day7" (captions
// "DayText", amounts "RewardText") with the sheet's amounts, and "ClaimBtn".
DailyBonusController& buildDailyBonus(engine::Engine& e, engine::GameObject& canvas,
                                      const content::EngagementSheet& sheet);

// The configuration scene's first-launch popups on their own canvas "FirstLaunchCanvas" (over
// the loading page), with a toast box: the agreement (whose object the session check shows) and
// the welcome bonus, its video worth the configured gift again.
struct FirstLaunchPopups {
  UserAgreement& agreement;
  WelcomeBonus& welcomeBonus;
};
FirstLaunchPopups buildFirstLaunchPopups(engine::Engine& e, GameConfigs& configs);

// The persistent "LocalNotificationsManager" with the sheet's series.
LocalNotificationsManager& addLocalNotificationsManager(engine::Engine& e,
                                                        const content::EngagementSheet& sheet);

}  // namespace scenes

/*
 * Clicks a menu button twice in quick succession and follows the audio objects that appear: each
 * click gets its own, hiding the button does not remove them, and they disappear by themselves a
 * little later.
 */
#include "game/menu/button_sound.h"

#include <gtest/gtest.h>

#include "app/standard_systems.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace {

using namespace engine;

TEST(ButtonSoundTest, EachClickPlaysOnItsOwnObjectThatIsGoneAfterAThirdOfASecond) {
  Engine e;
  e.log().setEcho(false);
  app::addStandardSystems(e, app::AudioOutput::Silent);
  GameObject& b = e.createObject("PlayBtn");
  auto& button = b.addComponent<Button>();
  b.addComponent<ButtonSound>();
  e.runFrame(0.02f);

  button.click();
  button.click();  // a quick second press overlaps the first
  std::vector<AudioSource*> sounds = e.findObjectsOfType<AudioSource>();
  ASSERT_EQ(sounds.size(), 2u);
  for (AudioSource* s : sounds) {
    EXPECT_EQ(s->clip, "click");
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->gameObject().name(), "ButtonSound");
  }
  b.setActive(false);  // the page goes; the sounds do not
  e.runFrame(0.02f);
  EXPECT_EQ(e.findObjectsOfType<AudioSource>().size(), 2u);

  // Together with the frame above, 21 frames or 0.42 s have passed, which is past the third of a
  // second.
  for (int i = 0; i < 20; ++i)  // 0.4 s
    e.runFrame(0.02f);
  EXPECT_TRUE(e.findObjectsOfType<AudioSource>().empty());
}

}  // namespace

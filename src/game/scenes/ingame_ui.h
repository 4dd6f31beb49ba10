// The driving scene's HUD: one canvas with the play-area controls, the on-screen driving
// controls, the mission briefing, the pause page, the pre-complete and pre-fail captions, the
// revive offer, the level-complete and level-fail pages, the toast box, the horn and the
// level-complete confetti, all wired to one IngameUIHandler.
//
// Call it inside the scene's batch, after the world builder has created the GameController's
// object, so the bootstrap's start step (level, theme, truck) runs before the HUD's and the
// briefing finds the level's time and reward.
#pragma once

class IngameUIHandler;

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace scenes {

// `kavoCamera` is the camera rig (child 0 its camera, child 1 the snow effect); null: the object
// named "KavoCamera" is used. Returns the HUD's flow controller.
IngameUIHandler& buildIngameUi(engine::Engine& engine, engine::GameObject* kavoCamera = nullptr);

// The driving scene when the chosen level did not load: a canvas "IngameCanvas" with the page
// "LevelNotLoaded" (its message and "HomeBtn", the way back to the menu).
void buildLevelNotLoadedUi(engine::Engine& engine);

}  // namespace scenes

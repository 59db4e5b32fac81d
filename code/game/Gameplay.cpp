// Placeholder until the level and gameplay land.
#include "Gameplay.h"

#include "Game.h"

// Counting starts at 1, so after n calls of playFrame the counter stands at n + 1: three frames
// leave it at 4.
void setUpLevel(Game& game) { game.frameCounter = 1; }
void playFrame(Game& game) { game.frameCounter += 1; }
void spawnObjects(Game&) {}
void resolveContacts(Game&) {}
void syncTransforms(Game&) {}
void jumpPlayer(Game&) {}
void rollPlayer(Game&, float) {}
void throwSnowball(Game&) {}
void addSnow(Game&, float) {}
void setHelperTarget(Game&, glm::vec2) {}
void startNewGame(Game&) {}

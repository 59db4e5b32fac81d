#pragma once
// What happens in the playfield: the level, the player's moves, the snow
// economy, snowflakes, fireballs and the helper, and the per-frame step that
// carries body positions to the renderer.
#include <glm/vec2.hpp>

struct Game;

// Builds the fixed level (ids 0 to 19) and starts the theme.
void setUpLevel(Game& game);

// One playing frame: spawn, physics step, attraction, contacts, sync, count.
void playFrame(Game& game);

void spawnObjects(Game& game);
void resolveContacts(Game& game);
void syncTransforms(Game& game);

void jumpPlayer(Game& game);
void rollPlayer(Game& game, float move);
void throwSnowball(Game& game);
void addSnow(Game& game, float delta);
void setHelperTarget(Game& game, glm::vec2 point);

// "Play Again?": clears the moving objects and restarts the clock.
void startNewGame(Game& game);

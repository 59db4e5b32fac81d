#pragma once
// What happens in the playfield: the level, the player's moves, the snow
// economy, snowflakes, fireballs and the helper, and the per-frame step that
// carries body positions to the renderer.
#include <glm/vec2.hpp>

#include "ObjectKinds.h"

struct Game;

// Builds the fixed level (ids 0 to 19) and starts the theme.
void setUpLevel(Game& game);

// One playing frame: spawn, physics step, attraction, contacts, sync, count.
// Does nothing outside the playing state.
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

// Position checks that syncTransforms runs for listed objects, given the
// body's current position.
void checkFireball(Game& game, ObjectId id, float x, float y);
void checkSnowball(Game& game, ObjectId id, float y);
void checkSnowflake(Game& game, ObjectId id, float y);

// The snowman's sub-type: snow / snowGoal, kept below 1.
float snowmanProgress(const Game& game);
// The game is won at this progress, and from it on the snowman is drawn
// finished, with its face (SNOWMAN_FINISHED in the scene shader's shapes).
constexpr float WIN_PROGRESS = 0.99f;

#include "AppStateGame.h"

// Arrival, activation and the states of play proper; filled in beside the moves.

void AppStateGame::activateCell() {}

void AppStateGame::playAction() {}

void AppStateGame::arrive(const platform::SpritePtr& slide) {}

void AppStateGame::runFlameUp(const States::FlameUp& s) {}

void AppStateGame::runTeleport(const States::Teleport& s) {}

void AppStateGame::runGather(const States::Gather& s) {}

void AppStateGame::runStartGather() {}

void AppStateGame::runWin() {}

void AppStateGame::runTimeUp() {}

void AppStateGame::runEndTimeUp() {}

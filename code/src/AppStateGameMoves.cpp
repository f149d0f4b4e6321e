#include "AppStateGame.h"

void AppStateGame::updateCurrentFlame(double x, double y) {}
void AppStateGame::removeCurrentFlame() {}
void AppStateGame::activateFlame(double x, double y, const std::string& file) {}
void AppStateGame::drawCell(double x, double y, bool withFlame) {}
void AppStateGame::moveMask(double outX, double outY, double inX, double inY, OldMaskState old) {}
void AppStateGame::updateSmallMap(bool red) {}
void AppStateGame::showBlock(const platform::TileSpritePtr& block) {}
void AppStateGame::moveRight(int target) {}
void AppStateGame::moveLeft(int target) {}
void AppStateGame::moveUp(int target) {}
void AppStateGame::moveDown(int target) {}
void AppStateGame::move(int target, double outX, double outY, double inX, double inY) {}
CellRecord* AppStateGame::getRandomCell() { return nullptr; }
void AppStateGame::getNextCell(int target) {}
double AppStateGame::flameOffset(const CellRecord& cell) const { return 0; }

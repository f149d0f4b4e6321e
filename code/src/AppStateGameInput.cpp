#include "AppStateGame.h"

void AppStateGame::onButton(int id) {}
void AppStateGame::onDown() {}
void AppStateGame::onUp() {}
void AppStateGame::onRight() {}
void AppStateGame::onLeft() {}
void AppStateGame::onMouseUp(const platform::MouseEvent& e) {}
void AppStateGame::onKeyDown(const platform::KeyboardEvent& event) {}
void AppStateGame::directionStep(MOVE direction) {}

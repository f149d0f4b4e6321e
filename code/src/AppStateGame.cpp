#include "AppStateGame.h"

AppStateGame::~AppStateGame() = default;

void AppStateGame::init() {}
AppStateGame::States AppStateGame::getStartState() { return States::ChooseMove{}; }
void AppStateGame::setStartState() {}
int AppStateGame::randomInt(int bound) { return 0; }
bool AppStateGame::playingShadow() { return false; }

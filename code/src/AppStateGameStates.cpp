#include "AppStateGame.h"

const char* AppStateGame::States::name() const { return ""; }
bool AppStateGame::States::operator==(const States& o) const { return value.index() == o.value.index(); }
bool AppStateGame::States::Next::operator==(const Next& o) const { return ptr_ == o.ptr_; }

void AppStateGame::update() {}
void AppStateGame::cleanup() {}
platform::SpritePtr AppStateGame::addProxy(double alpha) { return nullptr; }
void AppStateGame::clearHelp() {}
void AppStateGame::runContinue(const States::Continue& s) {}
void AppStateGame::runRestartTimer(const States::RestartTimer& s) {}
void AppStateGame::runShowFace(const States::ShowFace& s) {}
void AppStateGame::runNextIntro(const States::NextIntro& s) {}
void AppStateGame::runWaitIron() {}
void AppStateGame::runAutoMove(const States::AutoMove& s) {}
void AppStateGame::runBlankFlash(const States::BlankFlash& s) {}
void AppStateGame::runBackToStart() {}
void AppStateGame::runEject() {}
void AppStateGame::runShowText(const States::ShowText& s) {}
void AppStateGame::runHideText(const States::HideText& s) {}
void AppStateGame::runRemoveCurtain(const States::RemoveCurtain& s) {}
void AppStateGame::runStart() {}
void AppStateGame::runDisplayInfo(const States::DisplayInfo& s) {}
void AppStateGame::runEndGame(const States::EndGame& s) {}
void AppStateGame::runNewMaskIntro(const States::NewMaskIntro& s) {}
void AppStateGame::runLevelNumber(const States::LevelNumber& s) {}
void AppStateGame::runExitMenu() {}
void AppStateGame::runResumeGame() {}
void AppStateGame::runAbandonGame() {}
void AppStateGame::runExitApp() {}

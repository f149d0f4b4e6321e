/*
 * Waits the static time in seconds, then switches once to the static nextState.
 */
#include "AppStateInter.h"

#include "App.h"
#include "Elapsed.h"

double AppStateInter::time = 0;
StateClass AppStateInter::nextState;

void AppStateInter::init() { Elapsed::start(AppStateInter::time); }

void AppStateInter::update() {
  if (!done && Elapsed::done()) {
    app->setState(AppStateInter::nextState);
    done = true;
  }
}

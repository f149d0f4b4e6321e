/*
 * Static stopwatch state shared by all callers: start() stamps the clock and the period, and
 * done() refreshes soFar and clears started once the period has passed.
 */
#include "Elapsed.h"

#include "platform/Clock.h"

double Elapsed::soFar = 0;
double Elapsed::maxtime = 0;
double Elapsed::startTime = 0;
bool Elapsed::started = false;

void Elapsed::start(double period) {
  soFar = 0;
  maxtime = period;
  startTime = platform::Clock::now();
  started = true;
}

bool Elapsed::done() {
  soFar = platform::Clock::now() - startTime;
  if (soFar > maxtime) {
    started = false;
    return true;
  }
  return false;
}

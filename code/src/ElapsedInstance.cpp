/*
 * Per-object stopwatch: start() stamps the clock and may replace the period, and done() refreshes
 * soFar and clears started on expiry.
 */
#include "ElapsedInstance.h"

#include "platform/Clock.h"

bool ElapsedInstance::done() {
  soFar = platform::Clock::now() - startTime;
  if (soFar > maxtime) {
    started = false;
    return true;
  }
  return false;
}

void ElapsedInstance::start(double period) {
  if (period > 0) maxtime = period;
  soFar = 0;
  startTime = platform::Clock::now();
  started = true;
}

/*
 * Holds a process-wide flag choosing between the system clock and a virtual seconds counter that
 * only sleep, advance and set move.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {
bool virtualMode = false;
double virtualNow = 0.0;
}  // namespace

double Clock::now() {
  if (virtualMode) return virtualNow;
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Clock::sleep(double seconds) {
  // Zero or negative waits return at once, so sleep never moves virtual time backward.
  if (seconds <= 0) return;
  if (virtualMode) {
    virtualNow += seconds;
    return;
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void Clock::useVirtual(double start) {
  virtualMode = true;
  virtualNow = start;
}

void Clock::useReal() { virtualMode = false; }

bool Clock::isVirtual() { return virtualMode; }

void Clock::advance(double seconds) {
  if (virtualMode) virtualNow += seconds;
}

void Clock::set(double seconds) {
  if (virtualMode) virtualNow = seconds;
}

}  // namespace platform

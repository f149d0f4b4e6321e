#pragma once

#include <chrono>
#include <thread>

#include "platform/SoundChannel.h"

namespace sound_test {

// Waits until a channel on the real (dummy) device has played out. The device's
// thread mixes in real time and runs late on a busy machine, so the wait ends on
// the event itself; the bound only keeps a channel that never ends from hanging
// the run.
inline bool playedOut(const platform::SoundChannelPtr& channel) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (channel->playing()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace sound_test

#pragma once

#include <functional>
#include <optional>

#include "SaveFileWork.h"

// The one thread that does the save's file work, so that no frame ever waits on the
// disk: the run's owner hands it a request, and takes the outcome between frames.
// It runs one request at a time; a request handed over while an earlier run's is
// still under way waits for it, and replaces one that has not started. The thread
// starts with the first request (again in a child process after fork) and lives as
// long as the process.
class SaveWorker {
public:
  static void post(SaveFileWork::Request request);
  // The oldest outcome not yet taken.
  static std::optional<SaveFileWork::Outcome> take();
  // Whether a request is waiting or under way.
  static bool working();
  // Waits until no request is waiting or under way; gives up when `giveUp` answers
  // true (asked every few milliseconds) or after `realSeconds`. True when idle.
  static bool waitIdle(const std::function<bool()>& giveUp, std::optional<double> realSeconds);
};

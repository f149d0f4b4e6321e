#include "SaveWorker.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Shared by the game's thread and the worker, only under `lock`. Made once and
// never freed: the worker may still be waiting on it while the process exits.
struct Shared {
  std::mutex lock;
  std::condition_variable changed;
  std::optional<SaveFileWork::Request> next;
  // The request under way, kept so that a child process forked meanwhile runs it.
  std::optional<SaveFileWork::Request> current;
  std::deque<SaveFileWork::Outcome> done;
  bool threadUp = false;
};

Shared* shared = new Shared;

void work(Shared* s) {
  std::unique_lock<std::mutex> hold(s->lock);
  for (;;) {
    s->changed.wait(hold, [s] { return s->next.has_value(); });
    s->current = std::move(s->next);
    s->next.reset();
    const SaveFileWork::Request request = *s->current;
    hold.unlock();
    SaveFileWork::Outcome outcome = SaveFileWork::run(request);
    hold.lock();
    s->current.reset();
    s->done.push_back(std::move(outcome));
    s->changed.notify_all();
  }
}

// A child process has only the thread that forked: it gets fresh locks and starts a
// worker of its own, which runs again what was under way in the parent.
void beforeFork() { shared->lock.lock(); }
void afterForkInParent() { shared->lock.unlock(); }
void afterForkInChild() {
  SaveFileWork::dropTurnAfterFork();
  auto* fresh = new Shared;
  fresh->next = shared->current ? shared->current : shared->next;
  fresh->done = shared->done;
  shared = fresh;  // the parent's copy stays locked, and is never used again
}

// Under the lock.
void startThread() {
  static std::once_flag watched;
  std::call_once(watched, [] { pthread_atfork(beforeFork, afterForkInParent, afterForkInChild); });
  if (shared->threadUp) return;
  // A process that may start no more threads keeps the request waiting: it is tried
  // again with the next, and a disk that does not answer is what the player hears of.
  try {
    std::thread(work, shared).detach();
    shared->threadUp = true;
  } catch (const std::system_error&) {
  }
}

}  // namespace

void SaveWorker::post(SaveFileWork::Request request) {
  std::lock_guard<std::mutex> hold(shared->lock);
  startThread();
  shared->next = std::move(request);
  shared->changed.notify_all();
}

std::optional<SaveFileWork::Outcome> SaveWorker::take() {
  std::lock_guard<std::mutex> hold(shared->lock);
  if (shared->done.empty()) return std::nullopt;
  SaveFileWork::Outcome outcome = std::move(shared->done.front());
  shared->done.pop_front();
  return outcome;
}

bool SaveWorker::working() {
  std::lock_guard<std::mutex> hold(shared->lock);
  return shared->next || shared->current;
}

bool SaveWorker::waitIdle(const std::function<bool()>& giveUp, std::optional<double> realSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = realSeconds ? Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                         std::chrono::duration<double>(*realSeconds))
                                    : Clock::time_point::max();
  Shared* s = shared;
  std::unique_lock<std::mutex> hold(s->lock);
  if (s->next) startThread();
  for (;;) {
    if (!s->next && !s->current) return true;
    if (Clock::now() >= deadline) return false;
    hold.unlock();
    const bool stop = giveUp && giveUp();
    hold.lock();
    if (stop) return !s->next && !s->current;
    s->changed.wait_for(hold, std::chrono::milliseconds(2));
  }
}

#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// A list of listeners called in the order they were added.
template <class... Args>
class Signal {
public:
  using Listener = std::function<void(Args...)>;

  void add(Listener fn) { listeners_.push_back(std::make_shared<Listener>(std::move(fn))); }
  void clear() { listeners_.clear(); }
  bool empty() const { return listeners_.empty(); }

  void emit(Args... args) const {
    // A listener may add listeners or clear the list while it runs: the walk goes by
    // index, and each listener is held for the length of its own call, since a
    // growing or cleared list would otherwise move or destroy it mid-call.
    for (size_t i = 0; i < listeners_.size(); ++i) {
      std::shared_ptr<Listener> running = listeners_[i];
      (*running)(args...);
    }
  }

private:
  std::vector<std::shared_ptr<Listener>> listeners_;
};

}  // namespace platform

#pragma once

#include <functional>
#include <vector>

namespace platform {

// A list of listeners called in the order they were added.
template <class... Args>
class Signal {
public:
  using Listener = std::function<void(Args...)>;

  void add(Listener fn) { listeners_.push_back(std::move(fn)); }
  void clear() { listeners_.clear(); }
  bool empty() const { return listeners_.empty(); }

  void emit(Args... args) const {
    // Index-based so that a listener may add another without invalidating the walk.
    for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i](args...);
  }

private:
  std::vector<Listener> listeners_;
};

}  // namespace platform

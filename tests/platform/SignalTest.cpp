// Listener lists: a listener may grow or clear its own list while it runs; the ones
// it adds are called in the same walk.
#include <gtest/gtest.h>

#include "platform/Signal.h"

namespace {

struct Probe {
  platform::Signal<int>* signal;
  int seen = 0;
  int added = 0;
};

TEST(Signal, ListenerMayAddListenersOrClearTheListWhileItRuns) {
  for (bool clear : {false, true}) {
    platform::Signal<int> signal;
    Probe probe{&signal};
    // A small capture, as most listeners have: it lives inside the list's storage.
    signal.add([p = &probe, clear](int v) {
      if (clear) p->signal->clear();
      for (int i = 0; i < 40 && !clear; ++i) p->signal->add([p](int) { p->added++; });
      p->seen = v;
    });
    signal.emit(7);
    EXPECT_EQ(probe.seen, 7) << (clear ? "clear" : "add");
    EXPECT_EQ(probe.added, clear ? 0 : 40) << "listeners added during the walk run in it";
  }
}

}  // namespace

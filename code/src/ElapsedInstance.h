#pragma once

// A stopwatch object on the wall clock, so that several can run at once (the
// gamepad stick's rate limit, the level timer).
class ElapsedInstance {
public:
  explicit ElapsedInstance(double maxtime) : maxtime(maxtime) {}
  virtual ~ElapsedInstance() = default;

  double soFar = 0;
  double maxtime;
  double startTime = 0;
  bool started = false;

  virtual bool done();
  // A period greater than 0 replaces `maxtime`; then the watch starts now.
  virtual void start(double period = 0);
  virtual void reset() { start(); }
};

/*
 * Stands in for the platform mixer so sound tests can see what the game asked to play, with no
 * audio device. load logs each path and returns a Clip that keeps only its path. play appends a
 * Play and returns its index as the voice, which setTransform, stop and playing then look up.
 * plays only grows, so stopped plays stay in it.
 */
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Mixer.h"

// A mixer that plays nothing and records what would play: which file, how many
// loops, and each voice's volume and pan as they change.
class RecordingMixer : public platform::Mixer {
public:
  struct Clip : platform::Mixer::Clip {
    explicit Clip(std::string p) : path(std::move(p)) {}
    std::string path;
  };
  struct Play {
    std::string path;
    int loops = 0;
    double volume = 0;
    double pan = 0;
    bool playing = true;
  };

  std::vector<std::string> loads;
  std::vector<Play> plays;  // indexed by voice
  std::set<std::string> failing;

  // The path is logged before the failure check, so a path in failing still shows up in loads.
  std::shared_ptr<platform::Mixer::Clip> load(const std::string& path) override {
    loads.push_back(path);
    if (failing.count(path)) throw std::runtime_error("cannot decode " + path);
    return std::make_shared<Clip>(path);
  }
  Voice play(const platform::Mixer::Clip& clip, int loops, double volume, double pan) override {
    // A clip made by some other mixer yields NO_VOICE and records nothing.
    auto* recorded = dynamic_cast<const Clip*>(&clip);
    if (!recorded) return NO_VOICE;
    plays.push_back({recorded->path, loops, volume, pan});
    return Voice(plays.size() - 1);
  }
  void setTransform(Voice voice, double volume, double pan) override {
    // A stopped voice keeps the volume and pan it had when it was stopped.
    if (!playing(voice)) return;
    plays[size_t(voice)].volume = volume;
    plays[size_t(voice)].pan = pan;
  }
  void stop(Voice voice) override {
    if (voice >= 0 && size_t(voice) < plays.size()) plays[size_t(voice)].playing = false;
  }
  bool playing(Voice voice) const override {
    return voice >= 0 && size_t(voice) < plays.size() && plays[size_t(voice)].playing;
  }

  // The plays still running.
  std::vector<Play> running() const {
    std::vector<Play> out;
    for (const auto& p : plays)
      if (p.playing) out.push_back(p);
    return out;
  }
};

// soundgen: renders a small text score into a 16-bit mono WAV file.
//
//   soundgen <score> <out.wav>
//
// Score lines (times and lengths in beats; "#" after a blank starts a comment):
//   tempo BPM                 beats per minute (60 when not given)
//   length BEATS              length of the piece; notes past it are cut, or wrapped with "loop"
//   loop                      the piece repeats: notes and echoes that run past the end wrap to
//                             the start, so the last sample leads into the first without a click
//   echo SECONDS FEEDBACK     a feedback echo over the whole piece
//   gain LEVEL                peak level after normalising (0..1)
//   voice NAME WAVE A D S R [PARTIALS...]
//                             WAVE: sine, bell (inharmonic, decaying partials) or noise;
//                             A, D, R in seconds, S the sustain level; PARTIALS are the
//                             levels of harmonics 1, 2, 3 ... (1 when not given)
//   seq START VOICE STEP NOTES...   one note per STEP beats; "-" rests, "~" holds the previous
//   chord START VOICE LEN NOTES...  notes sounding together for LEN beats
//   sweep START VOICE LEN F0 F1     one tone gliding from F0 to F1
//   level VALUE                     loudness of the notes that follow (1 at first)
// Notes are names such as C4, F#3, Bb5 or frequencies in Hz.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

struct Voice {
  std::string wave = "sine";
  double a = 0.01, d = 0.1, s = 0.7, r = 0.2;
  std::vector<double> partials{1.0};
};

struct Score {
  double tempo = 60, length = 0, echoDelay = 0, echoFeedback = 0, gain = 0.8;
  bool loop = false;
  std::map<std::string, Voice> voices;
  std::vector<float> out;
  uint32_t noise = 22222;
};

[[noreturn]] void fail(int line, const std::string& what) {
  std::cerr << "soundgen: line " << line << ": " << what << "\n";
  std::exit(1);
}

double noteFrequency(const std::string& n, int line) {
  if (!n.empty() && (std::isdigit(static_cast<unsigned char>(n[0])))) return std::stod(n);
  static const std::map<char, int> steps{{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4}, {'G', -2}, {'A', 0}, {'B', 2}};
  if (n.empty() || !steps.count(n[0])) fail(line, "bad note " + n);
  int semis = steps.at(n[0]);
  size_t i = 1;
  for (; i < n.size() && (n[i] == '#' || n[i] == 'b'); ++i) semis += n[i] == '#' ? 1 : -1;
  if (i >= n.size()) fail(line, "note without octave " + n);
  int octave = std::stoi(n.substr(i));
  return 440.0 * std::pow(2.0, (semis + 12 * (octave - 4)) / 12.0);
}

double envelope(const Voice& v, double t, double held) {
  if (v.wave == "bell") {
    double att = t < v.a ? t / v.a : 1.0;
    double decay = std::exp(-t / std::max(v.d, 1e-3));
    double rel = t > held ? std::max(0.0, 1.0 - (t - held) / v.r) : 1.0;
    return att * decay * rel;
  }
  double e;
  if (t < v.a) e = t / v.a;
  else if (t < v.a + v.d) e = 1.0 - (1.0 - v.s) * (t - v.a) / v.d;
  else e = v.s;
  if (t > held) {
    double atRelease = held < v.a ? held / v.a : held < v.a + v.d ? 1.0 - (1.0 - v.s) * (held - v.a) / v.d : v.s;
    e = std::min(e, atRelease * std::max(0.0, 1.0 - (t - held) / v.r));
  }
  return e;
}

// Adds one tone starting at `start` seconds, held `held` seconds, gliding f0 -> f1.
void addTone(Score& sc, const Voice& v, double start, double held, double f0, double f1, double level) {
  size_t total = sc.out.size();
  double dur = held + v.r;
  size_t n = size_t(dur * kRate);
  size_t first = size_t(start * kRate);
  double phase[16] = {};
  double lowpass = 0;
  for (size_t k = 0; k < n; ++k) {
    double t = double(k) / kRate;
    double f = held > 0 ? f0 * std::pow(f1 / f0, std::min(1.0, t / held)) : f0;
    double sample = 0;
    if (v.wave == "noise") {
      sc.noise = sc.noise * 1664525u + 1013904223u;
      double white = (sc.noise >> 8) / double(1 << 24) * 2.0 - 1.0;
      double alpha = 1.0 - std::exp(-kTau * f / kRate);
      lowpass += alpha * (white - lowpass);
      sample = lowpass * 2.0;
    } else {
      static const double bellRatios[] = {1.0, 2.76, 5.40, 8.93, 13.34};
      for (size_t p = 0; p < v.partials.size() && p < 16; ++p) {
        double ratio = v.wave == "bell" && p < 5 ? bellRatios[p] : double(p + 1);
        double partialDecay = v.wave == "bell" ? std::exp(-t * p * 1.5) : 1.0;
        phase[p] += kTau * f * ratio / kRate;
        if (phase[p] > kTau) phase[p] -= kTau;
        sample += v.partials[p] * partialDecay * std::sin(phase[p]);
      }
    }
    size_t at = first + k;
    if (at >= total) {
      if (!sc.loop) break;
      at %= total;
    }
    sc.out[at] += float(sample * envelope(v, t, held) * level);
  }
}

void applyEcho(Score& sc) {
  if (sc.echoDelay <= 0 || sc.echoFeedback <= 0) return;
  size_t d = size_t(sc.echoDelay * kRate), n = sc.out.size();
  if (d == 0 || d >= n) return;
  std::vector<float> dry = sc.out, wet(n, 0.0f);
  // Two passes around the circle settle the echo tail that wraps into the start.
  int passes = sc.loop ? 3 : 1;
  for (int pass = 0; pass < passes; ++pass)
    for (size_t i = 0; i < n; ++i) {
      float back = i >= d ? wet[i - d] : (sc.loop ? wet[n + i - d] : 0.0f);
      wet[i] = dry[i] + float(sc.echoFeedback) * back;
    }
  sc.out = wet;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: soundgen <score> <out.wav>\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "soundgen: cannot read " << argv[1] << "\n";
    return 1;
  }
  Score sc;
  double level = 1.0;
  std::string raw;
  int lineNo = 0;
  auto beats = [&](double b) { return b * 60.0 / sc.tempo; };
  while (std::getline(in, raw)) {
    ++lineNo;
    // "#" starts a comment at the start of a line or after a blank; C#4 is a note.
    for (size_t h = raw.find('#'); h != std::string::npos; h = raw.find('#', h + 1))
      if (h == 0 || std::isspace(static_cast<unsigned char>(raw[h - 1]))) {
        raw.resize(h);
        break;
      }
    std::istringstream ls(raw);
    std::string cmd;
    if (!(ls >> cmd)) continue;
    if (cmd == "tempo") ls >> sc.tempo;
    else if (cmd == "length") {
      double b;
      ls >> b;
      sc.length = b;
      sc.out.assign(size_t(beats(b) * kRate), 0.0f);
    } else if (cmd == "loop") sc.loop = true;
    else if (cmd == "echo") ls >> sc.echoDelay >> sc.echoFeedback;
    else if (cmd == "gain") ls >> sc.gain;
    else if (cmd == "level") ls >> level;
    else if (cmd == "voice") {
      std::string name;
      Voice v;
      ls >> name >> v.wave >> v.a >> v.d >> v.s >> v.r;
      if (!ls) fail(lineNo, "voice needs NAME WAVE A D S R");
      std::vector<double> parts;
      double p;
      while (ls >> p) parts.push_back(p);
      if (!parts.empty()) v.partials = parts;
      v.a = std::max(v.a, 0.004);
      v.r = std::max(v.r, 0.01);
      sc.voices[name] = v;
    } else if (cmd == "seq" || cmd == "chord" || cmd == "sweep") {
      if (sc.out.empty()) fail(lineNo, "length must come before notes");
      double start, step;
      std::string vname;
      ls >> start >> vname >> step;
      if (!ls || !sc.voices.count(vname)) fail(lineNo, "unknown voice or missing start/length");
      const Voice& v = sc.voices[vname];
      std::vector<std::string> notes;
      std::string t;
      while (ls >> t) notes.push_back(t);
      if (cmd == "sweep") {
        if (notes.size() != 2) fail(lineNo, "sweep needs F0 F1");
        addTone(sc, v, beats(start), beats(step), noteFrequency(notes[0], lineNo), noteFrequency(notes[1], lineNo), level);
      } else if (cmd == "chord") {
        for (const std::string& n : notes) addTone(sc, v, beats(start), beats(step), noteFrequency(n, lineNo), noteFrequency(n, lineNo), level);
      } else {
        for (size_t i = 0; i < notes.size(); ++i) {
          if (notes[i] == "-" || notes[i] == "~") continue;
          size_t held = 1;
          while (i + held < notes.size() && notes[i + held] == "~") ++held;
          double f = noteFrequency(notes[i], lineNo);
          addTone(sc, v, beats(start + i * step), beats(step * held), f, f, level);
        }
      }
    } else fail(lineNo, "unknown command " + cmd);
  }
  if (sc.out.empty()) {
    std::cerr << "soundgen: " << argv[1] << " has no length\n";
    return 1;
  }
  applyEcho(sc);
  float peak = 1e-6f;
  for (float s : sc.out) peak = std::max(peak, std::fabs(s));
  double scale = sc.gain / peak;
  if (!sc.loop) {
    // A short fade at both ends of an effect keeps the first and last samples at zero.
    size_t fade = std::min(sc.out.size() / 4, size_t(kRate / 200));
    for (size_t i = 0; i < fade; ++i) {
      sc.out[i] *= float(i) / fade;
      sc.out[sc.out.size() - 1 - i] *= float(i) / fade;
    }
  }
  std::vector<int16_t> pcm(sc.out.size());
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = int16_t(std::lround(std::max(-1.0, std::min(1.0, sc.out[i] * scale)) * 32767));

  std::ofstream wav(argv[2], std::ios::binary);
  auto u32 = [&](uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
  uint32_t bytes = uint32_t(pcm.size() * 2);
  wav.write("RIFF", 4); u32(36 + bytes); wav.write("WAVE", 4);
  wav.write("fmt ", 4); u32(16); u16(1); u16(1); u32(kRate); u32(kRate * 2); u16(2); u16(16);
  wav.write("data", 4); u32(bytes);
  wav.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(bytes));
  return wav ? 0 : 1;
}

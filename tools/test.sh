#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the whole suite under
# AddressSanitizer and UndefinedBehaviorSanitizer on SDL's dummy video and audio
# drivers, then each fuzz target for a short, fixed time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DORVANEL_SANITIZE=ON \
  -DORVANEL_REQUIRE_SAMPLES="${ORVANEL_REQUIRE_SAMPLES:-OFF}"
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan --output-on-failure -j "$jobs"

CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DORVANEL_FUZZ=ON -DORVANEL_TESTS=OFF -DORVANEL_BENCHMARKS=OFF -DORVANEL_CONTENT=OFF
cmake --build build/fuzz -j "$jobs" --target fuzzers
shopt -s nullglob
for fuzzer in build/fuzz/tests/fuzz_*; do
  name=$(basename "$fuzzer"); name=${name#fuzz_}
  corpus=tests/fuzz/corpus/$name
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "Fuzzing $name for 20 s"
  "$fuzzer" -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work" 2>&1 | tail -n 5
  rm -rf "$work"
done
echo "All tests passed."

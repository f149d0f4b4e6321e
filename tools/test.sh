#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the whole suite under
# AddressSanitizer and UndefinedBehaviorSanitizer on SDL's dummy video and audio
# drivers, the whole suite again in the Release build players get (build/release-tests),
# then each fuzz target for a while: 20 s each unless ORVANEL_FUZZ_SECONDS
# says otherwise (600 for a long run); ORVANEL_FUZZ_KEEP_CORPUS=1 keeps the inputs
# that found new code in tests/fuzz/corpus/ (see tools/fuzz.sh).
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

# tools/play.sh's configuration with the tests and benchmarks on: the sanitizers'
# allocator and checks hide faults that only the players' build shows.
cmake -S . -B build/release-tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANEL_TESTS=ON -DORVANEL_BENCHMARKS=ON \
  -DORVANEL_REQUIRE_SAMPLES="${ORVANEL_REQUIRE_SAMPLES:-OFF}"
cmake --build build/release-tests -j "$jobs"
ctest --test-dir build/release-tests --output-on-failure -j "$jobs"

ORVANEL_BUILD_JOBS=$jobs bash tools/fuzz.sh
echo "All tests passed."

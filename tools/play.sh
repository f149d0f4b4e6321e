#!/usr/bin/env bash
# Installs what is missing, builds the game with its content and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANEL_TESTS=OFF -DORVANEL_BENCHMARKS=OFF
cmake --build build/release
cd build/release/run && exec ./orvanel

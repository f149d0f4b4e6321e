#!/usr/bin/env bash
# Memory and CPU of the running game at the title and during play, on a virtual
# display at 1920 x 1080: once with SDL's software renderer, once with OpenGL
# (Mesa's llvmpipe). Needs a Release build in build/release (tools/play.sh makes one).
#
#   tools/measure-play.sh [title seconds] [play seconds] [cores, e.g. 0-1]
set -euo pipefail
cd "$(dirname "$0")/.."
title=${1:-10}
play=${2:-20}
cores=${3:-0-1}
build=build/release
cmake --build "$build" --target playmeter orvanel >/dev/null

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
home=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$home"' EXIT
sleep 1
# A display number already taken makes Xvfb exit, and the game would be measured on
# whichever server holds it.
kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb could not start on $display" >&2; exit 1; }

run() {
  echo "== $1"
  shift
  (cd "$build/run" && env HOME="$home/$RANDOM" DISPLAY="$display" SDL_AUDIODRIVER=dummy "$@" \
    taskset -c "$cores" ../tools/playmeter "$title" "$play")
}
run "software renderer" SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
run "OpenGL (llvmpipe)"

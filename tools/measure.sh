#!/usr/bin/env bash
# Measures the built game (Release) under a virtual display, pinned to two cores:
# the start to the first frame, then CPU per frame, frames a second and resident
# memory at the title after its intro, for SDL's software renderer and for OpenGL.
#   bash tools/measure.sh [game folder, default build/release/run] [cores, default 6,7]
#                         [screen, default 1920x1080]
# Needs Xvfb, xdotool and perf (run as root: frames are counted with a probe on
# SDL_RenderPresent).
set -uo pipefail
cd "$(dirname "$0")/.."
RUN=$(realpath "${1:-build/release/run}")
CORES=${2:-6,7}
SCREEN=${3:-1920x1080}
SDL=$(ldconfig -p | awk '/libSDL2-2.0.so.0 /{print $NF; exit}')
perf probe -q -x "$SDL" SDL_RenderPresent 2>/dev/null || true
DISPLAY_NUM=$((90 + RANDOM % 100))
Xvfb :$DISPLAY_NUM -screen 0 ${SCREEN}x24 >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null' EXIT
sleep 1
# A display number already taken makes Xvfb exit, and the game would be measured on
# whichever server holds it.
kill -0 $XVFB 2>/dev/null || { echo "Xvfb could not start on :$DISPLAY_NUM" >&2; exit 1; }
export DISPLAY=:$DISPLAY_NUM SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
mkdir -p "$work/first"
cd "$RUN"

# From the exec of the game to its first presented frame.
for i in 1 2 3; do
  HOME=$work/first SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 timeout 4 \
    perf record -q -k mono -e sched:sched_process_exec -e probe_libSDL2:SDL_RenderPresent -o "$work/ff.data" \
    taskset -c "$CORES" ./orvanel >/dev/null 2>&1
  perf script -i "$work/ff.data" -F comm,time,event 2>/dev/null |
    awk '/orvanel/ && /sched_process_exec/ && !s {s=$2+0} /SDL_RenderPresent/ && s && !f {f=$2+0}
         END {printf "start to first frame: %.1f ms\n", (f-s)*1000}'
done

for renderer in software opengl; do
  home=$work/$renderer
  mkdir -p "$home"
  if [ $renderer = software ]; then
    env=(SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0)
  else
    env=(SDL_RENDER_DRIVER=opengl)
  fi
  env HOME="$home" "${env[@]}" taskset -c "$CORES" ./orvanel >/dev/null 2>&1 &
  pid=$!
  # Loading, the language chooser (first entry), the title's intro skipped.
  sleep 14; xdotool key Return; sleep 3; xdotool key space; sleep 25
  ticks() { awk '{print $14+$15}' /proc/$pid/stat; }
  c0=$(ticks)
  perf stat -x, -e probe_libSDL2:SDL_RenderPresent -p $pid -- sleep 10 2>"$work/stat"
  c1=$(ticks)
  frames=$(grep SDL_RenderPresent "$work/stat" | cut -d, -f1)
  rss=$(awk '/VmRSS/{print $2}' /proc/$pid/status)
  awk -v r=$renderer -v f="$frames" -v c=$((c1 - c0)) -v hz="$(getconf CLK_TCK)" -v rss="$rss" \
    'BEGIN {printf "%s: %.1f frames a second, %.2f ms of CPU a frame, %.1f MB resident\n", r, f / 10, c * 1000 / hz / f, rss / 1024}'
  kill $pid; wait $pid 2>/dev/null
done
rm -rf "$work"

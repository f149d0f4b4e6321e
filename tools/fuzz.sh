#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each of them for a while, starting from
# its corpus in tests/fuzz/corpus/<name>.
#
#   tools/fuzz.sh [--time SECONDS] [--keep-corpus] [--parallel N] [TARGET...]
#
# --time          seconds per target (default: $ORVANEL_FUZZ_SECONDS, else 20; 600 for a long run)
# --keep-corpus   merge the inputs that reached new code into tests/fuzz/corpus/<name>
#                 (also $ORVANEL_FUZZ_KEEP_CORPUS=1)
# --parallel      targets run at once (default 1)
# TARGET          names such as "save" or "packs"; all targets when none is given
#
# A crashing, leaking or hanging input is kept in build/fuzz/findings/<name>/ and the
# script fails once every target has run; each finding belongs in the corpus and in a
# regression test beside the code it broke. Executions and coverage of every run are
# printed at the end (full logs in build/fuzz/logs/).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${ORVANEL_FUZZ_SECONDS:-20}
keep=${ORVANEL_FUZZ_KEEP_CORPUS:-0}
parallel=1
targets=()
while (($#)); do
  case "$1" in
    --time) seconds=$2; shift 2 ;;
    --keep-corpus) keep=1; shift ;;
    --parallel) parallel=$2; shift 2 ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[[ "$seconds" =~ ^[0-9]+$ && "$seconds" -gt 0 ]] || { echo "--time wants a whole number of seconds" >&2; exit 2; }
[[ "$parallel" =~ ^[0-9]+$ && "$parallel" -gt 0 ]] || { echo "--parallel wants a positive number" >&2; exit 2; }

jobs=${ORVANEL_BUILD_JOBS:-$(nproc)}
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DORVANEL_FUZZ=ON -DORVANEL_TESTS=OFF -DORVANEL_BENCHMARKS=OFF -DORVANEL_CONTENT=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target fuzzers

if ((${#targets[@]} == 0)); then
  for fuzzer in build/fuzz/tests/fuzz_*; do
    name=$(basename "$fuzzer")
    targets+=("${name#fuzz_}")
  done
fi

mkdir -p build/fuzz/logs
rm -f build/fuzz/logs/*.merge.log
# One target: a scratch copy of the corpus to grow, findings kept aside, and the
# grown corpus merged back (only inputs that add coverage) when asked.
run_target() {
  local name=$1 fuzzer=build/fuzz/tests/fuzz_$1 corpus=tests/fuzz/corpus/$1
  local log=build/fuzz/logs/$1.log findings=build/fuzz/findings/$1 work status=0
  if [ ! -x "$fuzzer" ]; then
    echo "$name: no such fuzz target" >"$log"
    return 1
  fi
  work=$(mktemp -d)
  mkdir -p "$findings"
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work" >"$log" 2>&1 || status=$?
  if ((keep)) && ((status == 0)); then
    mkdir -p "$corpus"
    "$fuzzer" -merge=1 -timeout=10 -rss_limit_mb=2048 "$corpus" "$work" >"${log%.log}.merge.log" 2>&1 || status=$?
  fi
  rm -rf "$work"
  rmdir "$findings" 2>/dev/null || true
  return "$status"
}

failed=()
declare -A pids=()
for name in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= parallel)); do wait -n || true; done
  echo "Fuzzing $name for $seconds s"
  run_target "$name" &
  pids[$name]=$!
done
for name in "${targets[@]}"; do
  wait "${pids[$name]}" || failed+=("$name")
done

for name in "${targets[@]}"; do
  log=build/fuzz/logs/$name.log
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -n1 | grep -o '[0-9]*$' || true)
  cov=$(grep -oE '(DONE|INITED|NEW|REDUCE|pulse) +cov: [0-9]+ ft: [0-9]+' "$log" | tail -n1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
  kept=$(grep -o 'MERGE-OUTER: [0-9]* new files' "${log%.log}.merge.log" 2>/dev/null | grep -o '[0-9]*' || true)
  echo "$name: ${runs:-?} executions, ${cov:-no coverage figure} in $seconds s${kept:+; $kept new corpus entries kept}"
done
if ((${#failed[@]})); then
  echo "Fuzzing found faults in: ${failed[*]} (inputs in build/fuzz/findings/, logs in build/fuzz/logs/)" >&2
  for name in "${failed[@]}"; do tail -n 30 "build/fuzz/logs/$name.log" >&2; done
  exit 1
fi

#!/usr/bin/env bash
# Strength check on an EPD suite of "bm" positions (by default Win at Chess,
# looked for in the shared data folder beside the checkout).
#
#   scripts/wac.sh [EPD [MOVETIME_MS [DEPTH [HASH_MB]]]]
#
# MOVETIME_MS defaults to 1000 ("go movetime 1000"); DEPTH 0 (the default)
# means no depth limit, MOVETIME_MS 0 no time limit. HASH_MB 0 keeps the
# engine's default table size. The engine is build/Vornalith-x64 (built here
# in Release when build/ is not configured yet); ENGINE=/path/to/other/uci/engine runs any other UCI engine on
# the same positions for comparison, e.g.
#   ENGINE=/usr/games/stockfish scripts/wac.sh "" 0 8
# Prints one line per position, then solved/total, nodes, time and failures.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
epd="${1:-}"
[ -n "$epd" ] || epd="$here/../shared/data/wac.epd"
movetime="${2:-1000}"
depth="${3:-0}"
hash="${4:-0}"

if [ ! -r "$epd" ]; then
  echo "cannot read $epd" >&2
  exit 2
fi
bash "$here/scripts/deps.sh" g++ cmake make
if [ ! -f "$here/build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF -DVORN_32BIT=OFF >/dev/null
fi
cmake --build "$here/build" -j3 --target Vornalith-x64 bench_wac >/dev/null
engine="${ENGINE:-$here/build/Vornalith-x64}"

# The engine looks for its files in the working directory: run it in an empty
# one so that no local Vornalith.ini, book or learning file changes the result.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$here/build/bench_wac" "$engine" "$(cd "$(dirname "$epd")" && pwd)/$(basename "$epd")" "$movetime" "$depth" "$hash"

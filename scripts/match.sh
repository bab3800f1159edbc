#!/usr/bin/env bash
# The longer match: Vornalith against Stockfish (limited strength), or against
# another build of Vornalith, with real clocks and an arbiter, through the
# Match.ShortRun test with more games.
#
#   bash scripts/match.sh [games] [controls] [elo] [opponent]
#
# games     default 20, shared between the controls
# controls  comma-separated "base+increment" in seconds, default "10+0,5+0.1"
# elo       the opponent's UCI_Elo, default that of the test (1400); "" to skip
# opponent  path of another Vornalith program (an older build, say) to play in
#           Stockfish's place; Stockfish stays the arbiter
#
# Every game is printed with its moves; the last lines are the summary (games,
# Vornalith's wins/draws/losses, illegal moves, time losses, crashes, both
# sides' worst clock margins) and the score with the Elo difference and its
# 95% error. The script fails when Vornalith played an illegal move, lost on
# time or crashed.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
games="${1:-20}"
controls="${2:-10+0,5+0.1}"
elo="${3:-}"
opponent="${4:-}"
if [ -n "$opponent" ]; then opponent="$(cd "$(dirname "$opponent")" && pwd)/$(basename "$opponent")"; fi

bash "$here/scripts/deps.sh" g++ cmake make libgtest-dev libgmock-dev stockfish
export PATH="$PATH:/usr/games"

build="$here/build-match"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORN_32BIT=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target vornalith_tests >/dev/null

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
env VORN_MATCH_GAMES="$games" VORN_MATCH_CONTROLS="$controls" ${elo:+VORN_MATCH_ELO="$elo"} \
  ${opponent:+VORN_MATCH_OPPONENT="$opponent"} \
  "$build/vornalith_tests" --gtest_filter=Match.ShortRun 2>&1 | tee "$log" || status=$?

echo
if grep -q "^match summary:" "$log"; then
  grep -E "^match (summary|score):" "$log"
elif grep -q "SKIPPED" "$log"; then
  echo "match skipped (see above)"
fi
exit "$status"

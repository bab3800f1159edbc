#!/usr/bin/env bash
# Builds the 64-bit engine and starts it in the current working directory.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/deps.sh" g++ cmake make
cmake -S "$here" -B "$here/build-play" -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF -DVORN_32BIT=OFF >/dev/null
cmake --build "$here/build-play" -j"$(nproc)" --target Vornalith-x64 >/dev/null
exec "$here/build-play/Vornalith-x64"

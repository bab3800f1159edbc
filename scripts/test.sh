#!/usr/bin/env bash
# Builds every deliverable and runs all tests: once in the release build
# (x64, x86, x86-opt) and once under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
read -r -a packages <<< "$(grep -v '^#' "$here/scripts/test_packages.txt" | tr '\n' ' ')"
bash "$here/scripts/deps.sh" "${packages[@]}"
export PATH="$PATH:/usr/games"

cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$here/build" -j"$jobs"
ctest --test-dir "$here/build" -j"$jobs" --output-on-failure

cmake -S "$here" -B "$here/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_SANITIZE=ON -DVORN_32BIT=OFF
cmake --build "$here/build-asan" -j"$jobs"
ctest --test-dir "$here/build-asan" -j"$jobs" --output-on-failure

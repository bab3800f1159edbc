#!/usr/bin/env bash
# Builds every deliverable and runs all tests: once in the release build
# (x64, x86, x86-opt) and once under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
bash "$here/scripts/deps.sh" g++ g++-multilib cmake make libgtest-dev libgmock-dev stockfish gaviotatb libgaviotatb-dev zlib1g-dev qemu-user xboard xvfb python3 fusefat fuse dosfstools
export PATH="$PATH:/usr/games"

cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$here/build" -j"$jobs"
ctest --test-dir "$here/build" -j"$jobs" --output-on-failure

cmake -S "$here" -B "$here/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_SANITIZE=ON -DVORN_32BIT=OFF
cmake --build "$here/build-asan" -j"$jobs"
ctest --test-dir "$here/build-asan" -j"$jobs" --output-on-failure

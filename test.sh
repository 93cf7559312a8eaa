#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DORVANE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
# The mail tests run real servers side by side; past a few at once a loaded machine makes them
# wait on each other rather than go faster.
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
cd build
ctest --output-on-failure -j"$jobs" --timeout 600

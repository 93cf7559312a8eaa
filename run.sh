#!/usr/bin/env bash
# Installs what is missing, builds, and starts Orvane Assist. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null

if [ $# -gt 0 ] || [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/orvane "$@"
fi

echo "No display found: trying an example CmdMsg on a copy of the sample data home instead."
home=$(mktemp -d)
cp -r examples/home/. "$home"
echo "\$ ./build/orvane --home $home --try examples/quote.txt"
./build/orvane --home "$home" --try examples/quote.txt
cat <<'EOT'

To go on:
  ./build/orvane --headless          run the engine without a window (Ctrl+C ends it)
  ./build/orvane --try FILE          decode your own CmdMsg
  ./build/orvane --headless --once   one mail pass on the mailbox set up in the data home
                                     (see "Pointing the Assistant at a real mailbox" in README.md)
  xvfb-run -a ./run.sh --home DIR    open the window on a virtual display
EOT

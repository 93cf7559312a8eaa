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
# The copy is only for this try: nothing of it is left behind.
trap 'rm -rf "$home"' EXIT
cp -r examples/home/. "$home"
echo "\$ ./build/orvane --home $home --try examples/quote.txt"
./build/orvane --home "$home" --try examples/quote.txt
cat <<'EOT'

To go on:
  ./build/orvane --set SECTION.KEY=VALUE ...   set up the data home (see "Setting up without
                                               a display" in README.md)
  ./build/orvane --check-servers     log in to the mail servers set up there, send nothing
  ./build/orvane --headless --once   one mail pass on the mailbox set up in the data home
  ./build/orvane --headless          run the engine without a window (Ctrl+C ends it)
  ./build/orvane --try FILE          decode your own CmdMsg
  xvfb-run -a ./run.sh --home DIR    open the window on a virtual display
EOT

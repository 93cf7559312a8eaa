#!/usr/bin/env bash
# The habits CI keeps beyond ./test.sh: the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, a short fuzz run of the message decoder over the mail corpus, and
# the formatting of every source file. Each step can be run on its own:
#   scripts/ci-checks.sh [sanitizers] [fuzz] [format]      (no argument: all three)
set -euo pipefail
cd "$(dirname "$0")/.."

steps=("$@")
[ ${#steps[@]} -gt 0 ] || steps=(sanitizers fuzz format)
jobs=$(nproc)

# What these steps need beyond scripts/install-deps.sh: clang with its fuzzer runtime.
extra=(clang clang-format libclang-rt-dev)
missing=()
for p in "${extra[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "ci-checks: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

for step in "${steps[@]}"; do
  case "$step" in
  sanitizers)
    echo "== the suite under AddressSanitizer and UndefinedBehaviorSanitizer"
    cmake -S . -B build-asan -G Ninja -DORVANE_SANITIZE=ON -DORVANE_BUILD_BENCH=OFF -DORVANE_WERROR=ON \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build-asan -j"$jobs"
    # Leaks are left to the fuzzer's LeakSanitizer: Qt and GLib keep caches for the life of the
    # process that read as leaks at exit.
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 900
    ;;
  fuzz)
    echo "== the message decoder fuzzed for a minute over tests/data"
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DORVANE_FUZZ=ON \
      -DORVANE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build-fuzz -j"$jobs" --target fuzz_message
    corpus=$(mktemp -d)
    trap 'rm -rf "$corpus"' EXIT
    build-fuzz/tests/mail/fuzz_message -max_total_time=60 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "$corpus" tests/data tests/data/broken
    ;;
  format)
    echo "== formatting (clang-format, .clang-format at the root)"
    git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
    ;;
  *)
    echo "ci-checks: unknown step $step (sanitizers, fuzz, format)" >&2
    exit 2
    ;;
  esac
done

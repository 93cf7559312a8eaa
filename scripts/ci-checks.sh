#!/usr/bin/env bash
# The habits CI keeps beyond ./test.sh: the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, a short fuzz run of each reader of outside input over its seeds,
# and the formatting of every source file. Each step can be run on its own:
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
    # Each reader of outside input, its folder in the build, the seconds it runs (the fast ones
    # level off well within their time), its options, and its seed folders; the sample CmdMsgs
    # of examples/ seed the decoder too.
    fuzzers=(
      "fuzz_message mail 60 - tests/data tests/data/broken"
      "fuzz_cmdmsg assist 60 -dict=tests/data/cmdmsg.dict tests/data/cmdmsg"
      "fuzz_data_file assist 60 -dict=tests/data/adf.dict tests/data/adf"
      "fuzz_journal core 30 -dict=tests/data/journal.dict tests/data/journal"
      "fuzz_protected_file lang 45 -dict=tests/data/protected.dict,-max_len=20000 tests/data/protected"
    )
    echo "== the readers of outside input fuzzed: the message, CmdMsgs, the data file, the outbox journal, protected files"
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DORVANE_FUZZ=ON \
      -DORVANE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    targets=()
    for f in "${fuzzers[@]}"; do targets+=("${f%% *}"); done
    cmake --build build-fuzz -j"$jobs" --target "${targets[@]}"
    corpus=$(mktemp -d)
    trap 'rm -rf "$corpus"' EXIT
    found=build-fuzz/found
    mkdir -p "$found"
    broken=()
    for f in "${fuzzers[@]}"; do
      read -r name dir seconds options seeds <<<"$f"
      mkdir -p "$corpus/$name"
      [ "$name" != fuzz_cmdmsg ] || cp examples/*.txt "$corpus/$name/"
      extra=()
      [ "$options" = - ] || IFS=, read -r -a extra <<<"$options"
      log=build-fuzz/$name.log
      # shellcheck disable=SC2086 # the seed folders are words
      if build-fuzz/tests/$dir/$name -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$found/$name-" "${extra[@]}" "$corpus/$name" $seeds \
        >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "$name: ${runs:-?} inputs in ${seconds} s, nothing found"
      else
        broken+=("$name")
        tail -n 40 "$log"
        echo "$name: FOUND a failing input (above; the input is in $found/, the whole run in $log)"
      fi
    done
    if [ ${#broken[@]} -gt 0 ]; then
      echo "ci-checks: the fuzz run found failing inputs in ${broken[*]}: make each a named file under tests/data/ with a test that reads it, and mend the code" >&2
      exit 1
    fi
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

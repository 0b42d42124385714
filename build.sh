#!/usr/bin/env bash
# ./build.sh play  — install what is missing, build (release) and start the game.
# ./build.sh test  — install what is missing, build and run every test.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

usage() { echo "usage: ./build.sh play|test" >&2; exit 2; }
[ $# -ge 1 ] || usage

tools/setup/install-deps.sh

case "$1" in
  play)
    cmake --preset release >/dev/null
    cmake --build --preset release --target mirt
    exec build/release/app/mirt
    ;;
  test)
    status=0
    cmake --preset dev >/dev/null
    cmake --build --preset dev
    # Simulation, record and storage libraries again under ASan + UBSan.
    cmake --preset asan >/dev/null
    cmake --build --preset asan
    echo "== tests"
    ctest --preset dev || status=1
    echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --preset asan || status=1
    exit $status
    ;;
  *) usage ;;
esac

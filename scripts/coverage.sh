#!/usr/bin/env bash
# Line and branch coverage of src/ by the unit tests. Writes DIR/coverage.json (per line, for
# comparing two runs with scripts/coverage_compare.py) and the line and branch summaries.
# Usage: coverage.sh [DIR]   (default build-coverage)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-build-coverage}"
cd "$root"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="--coverage -O0" \
  -DCMAKE_EXE_LINKER_FLAGS=--coverage -DMETEORKEYS_E2E=OFF -DMETEORKEYS_BENCH=OFF >/dev/null
cmake --build "$dir" -j "${JOBS:-2}" --target meteorkeys_tests
find "$dir" -name '*.gcda' -delete
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "./$dir/tests/meteorkeys_tests" --gtest_brief=1
gcovr -r . --filter 'src/' --exclude-throw-branches --json -o "$dir/coverage.json" "$dir"
gcovr -r . --filter 'src/' --exclude-throw-branches --txt -o "$dir/lines.txt" "$dir"
gcovr -r . --filter 'src/' --exclude-throw-branches --branches --txt -o "$dir/branches.txt" "$dir"
cat "$dir/lines.txt" "$dir/branches.txt"

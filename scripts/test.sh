#!/usr/bin/env bash
# Builds everything and runs every test: first the optimised build, then the
# same suite under AddressSanitizer and UndefinedBehaviorSanitizer (the dev
# preset), which catches memory faults the optimised run would miss.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --preset release
cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev

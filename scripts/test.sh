#!/usr/bin/env bash
# Builds everything and runs every test: first the optimised build, then the
# same suite under AddressSanitizer and UndefinedBehaviorSanitizer (the dev
# preset), which catches memory faults the optimised run would miss; last,
# the sources are compiled with clang and libc++, so that code outside the
# GNU toolchain keeps compiling.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh clang libclang-rt-14-dev libc++-dev libc++abi-dev
# The engines' parsers the frame data is loaded with, pinned, cached outside the clone.
bash scripts/engine_parsers.sh >/dev/null
jobs=$(nproc)
bash scripts/build.sh
ctest --preset release --parallel "$jobs"
cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev --parallel "$jobs"
cmake --preset libcxx >/dev/null
cmake --build --preset libcxx

#!/usr/bin/env bash
# Installs what is missing, then configures and builds the optimised build:
# everything, or the targets given (e.g. --target sprite-strip-gui).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release "$@"

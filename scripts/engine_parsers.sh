#!/usr/bin/env bash
# Installs the game engines' own parsers that the frame data is tested with
# (tests/engines/package.json, pinned and checked by their lock file) into a
# cache outside the clone, and prints where. A repeat run with the same lock
# downloads nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  bash scripts/setup.sh nodejs npm >&2
fi
cache="${SPRITE_ENGINE_PARSERS:-${XDG_CACHE_HOME:-$HOME/.cache}/sprite-strip/engine-parsers}"
mkdir -p "$cache"
if ! cmp -s tests/engines/package-lock.json "$cache/package-lock.json" || [ ! -d "$cache/node_modules" ]; then
  cp tests/engines/package.json tests/engines/package-lock.json "$cache/"
  # Their install scripts are not run: only their sources are read.
  (cd "$cache" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >&2)
fi
echo "$cache"

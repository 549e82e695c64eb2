#!/usr/bin/env bash
# Builds the tool and starts it. error.log and the window settings are kept
# in the folder it is started from.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to show the window on (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  echo "Without one, try: xvfb-run bash scripts/run.sh" >&2
  exit 1
fi
exec ./build/release/src/converter

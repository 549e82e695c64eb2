#!/usr/bin/env bash
# Builds the desktop program and starts it; arguments go to the program (a
# sheet to open, --help, --version). error.log and the window settings are
# kept in the folder it is started from.
set -euo pipefail
# A sheet named relative to where the command was given, not to the repository.
args=()
for a in "$@"; do
  case "$a" in
    -*) args+=("$a") ;;
    *) args+=("$(realpath -m -- "$a")") ;;
  esac
done
cd "$(dirname "$0")/.."
bash scripts/build.sh --target sprite-strip-gui # only what it starts: a first run is quick
only_asks=false
for a in "${args[@]}"; do
  case "$a" in -h|--help|--help-all|-v|--version) only_asks=true ;; esac
done
if ! $only_asks && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to show the window on (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  echo "Without one, try: xvfb-run bash scripts/run.sh" >&2
  exit 1
fi
exec ./build/release/src/sprite-strip-gui "${args[@]}"

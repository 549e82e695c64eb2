#!/usr/bin/env bash
# Builds the tool and converts the bundled example sheet into a strip.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
./build/release/src/cli/sprite-strip --trim examples/bouncing_ball.png -o build/bouncing_ball_strip.png
echo "The strip is in build/bouncing_ball_strip.png"

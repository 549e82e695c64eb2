#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmark need.
# Only missing packages are installed, so running it again is cheap.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config lld
  qt6-base-dev qt6-base-dev-tools libgl-dev
  nlohmann-json3-dev libgtest-dev libbenchmark-dev zlib1g-dev libpng-dev libdeflate-dev libgif-dev
  fonts-noto-cjk fonts-noto-color-emoji desktop-file-utils
  python3 python3-pil
)
# Extra packages callers ask for (the benchmark script adds its own).
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt_opts=(-o DPkg::Lock::Timeout=300 -y -q)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get "${apt_opts[@]}" update
"${sudo[@]}" apt-get "${apt_opts[@]}" install --no-install-recommends "${missing[@]}"

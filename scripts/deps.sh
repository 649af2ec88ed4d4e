#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing.
#   scripts/deps.sh          build, tests, benchmarks, demo
#   scripts/deps.sh fuzz     also clang and its libFuzzer runtime
#   scripts/deps.sh display  also a virtual X display (Xvfb), for screenshots on a machine without one
set -euo pipefail
# The tests draw offscreen, so CI needs no X server.
pkgs=(g++ lld cmake ninja-build pkg-config git
      libpugixml-dev libzip-dev zlib1g-dev libssl-dev
      libgtest-dev libgmock-dev libbenchmark-dev
      qt6-base-dev libgl-dev
      iproute2 perl dpkg-dev)
case "${1:-}" in
  fuzz)    pkgs+=(clang llvm libclang-rt-14-dev) ;;
  display) pkgs+=(xvfb xauth) ;;
esac
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

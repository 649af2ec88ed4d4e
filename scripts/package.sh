#!/usr/bin/env bash
# package.sh [BUILD_DIR]: builds the three programs and makes the .deb and
# the .tar.gz in BUILD_DIR/packages (default build/). Install the .deb with
#   sudo apt install ./build/packages/kvdazoviz_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
case $dir in /*) ;; *) dir=$root/$dir ;; esac
[ -f "$dir/CMakeCache.txt" ] || cmake -S "$root" -B "$dir" -G Ninja >/dev/null
cmake --build "$dir" --target kvdazoviz kvdazoviz-cli kvdazoviz-devsim -j"${JOBS:-$(nproc)}"
(cd "$dir" && cpack --config CPackConfig.cmake)
ls -l "$dir"/packages/kvdazoviz[-_]*

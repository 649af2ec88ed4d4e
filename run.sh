#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program.
#   ./run.sh            the demo: a simulated installation on loopback addresses
#                       (kvdazoviz-devsim) and the program opened on its project
#   ./run.sh --no-demo  the program alone
set -euo pipefail
cd "$(dirname "$0")"
demo=1
case "${1:-}" in
  "") ;;
  --no-demo) demo=0 ;;
  *) echo "usage: ./run.sh [--no-demo]" >&2; exit 2 ;;
esac
scripts/deps.sh
scripts/build.sh build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display; start it from a desktop session (or under xvfb-run, installed by scripts/deps.sh display)" >&2
  exit 1
fi
if [ "$demo" = 0 ]; then
  exec build/bin/kvdazoviz
fi

# The demo works on a copy, so the shipped sample stays as it is; edits to
# the copy survive until it is deleted.
mkdir -p build/Project
[ -f build/Project/demo.pf ] || cp samples/demo.pf build/Project/demo.pf
store=$(mktemp -d "${TMPDIR:-/tmp}/kvdazoviz-demo.XXXXXX")
# The simulated units sit on 127.0.1.x; discovery is answered on 127.0.0.2
# and the program binds 127.0.0.1, so nothing leaves this machine.
# Each unit reports the device type of the shipped library view of its
# class, so the property and parameter pages find their view.
build/bin/kvdazoviz-devsim --project build/Project/demo.pf --store "$store" --discovery 127.0.0.2 &
sim=$!
cleanup() {
  kill "$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
  rm -rf "$store"
}
trap cleanup EXIT INT TERM
sleep 0.5
if ! kill -0 "$sim" 2>/dev/null; then
  echo "run.sh: the device simulator did not start (is another demo running?)" >&2
  exit 1
fi
build/bin/kvdazoviz --bind 127.0.0.1 --discovery-target 127.0.0.2 build/Project/demo.pf

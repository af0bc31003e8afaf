#!/usr/bin/env bash
# Builds the game for the browser into WEB_BUILD/site with Debian's
# emscripten: "web.sh NATIVE_BUILD WEB_BUILD [JOBS]". The pictures come from
# the native build's art step, so that build folder must exist.
set -euo pipefail
native="${1:-build}"
web="${2:-build-web}"
jobs="${3:-4}"

if ! command -v emcmake >/dev/null 2>&1; then
  echo "web.sh: emscripten is not installed (bash scripts/deps.sh web)" >&2
  exit 1
fi
# Emscripten's JS optimiser needs Debian's node modules, which this node
# does not search by itself.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

cmake --build "$native" --target art -j "$jobs" >/dev/null
# A configure that failed leaves a cache and no makefile: configure again then.
if [ ! -f "$web/CMakeCache.txt" ] || [ ! -f "$web/Makefile" ]; then
  emcmake cmake -S . -B "$web" -DCMAKE_BUILD_TYPE=Release -DLUMI_ART_DIR="$(cd "$native" && pwd)/resources" >/dev/null
fi
cmake --build "$web" -j "$jobs"

#!/usr/bin/env bash
# Starts the game from the build folder.
set -euo pipefail
build="${1:-build}"
shift || true
if [ ! -x "$build/src/app/lumipoker" ]; then
  echo "The game window (lumipoker) is not part of this build yet."
  echo "What exists: $build/tools/pokertool/pokertool ($("$build/tools/pokertool/pokertool" version))."
  exit 1
fi
exec "$build/src/app/lumipoker" "$@"

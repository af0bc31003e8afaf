#!/usr/bin/env bash
# The browser suite (tests/web): builds the web folder and plays it in
# headless chromium, the leagues against lumileague's browser listener.
# "test-web.sh NATIVE_BUILD WEB_BUILD [JOBS]". Without chromium, emscripten
# or the npm driver it says so and passes.
set -euo pipefail
native="${1:-build}"
web="${2:-build-web}"
jobs="${3:-4}"
cd "$(dirname "$0")/.."

skip() {
  echo "Browser tests skipped: $* (bash scripts/deps.sh web installs it)"
  exit 0
}
command -v chromium >/dev/null 2>&1 || [ -n "${LUMI_CHROMIUM:-}" ] || skip "chromium is not installed"
command -v emcmake >/dev/null 2>&1 || skip "emscripten is not installed"
command -v node >/dev/null 2>&1 || skip "node is not installed"
[ -d tests/web/node_modules/puppeteer-core ] || skip "puppeteer-core is not installed in tests/web/node_modules"

bash scripts/web.sh "$native" "$web" "$jobs"
# The league tests play against the real server's browser listener.
cmake --build "$native" --target lumileague -j "$jobs" >/dev/null
# One file at a time: each drives a browser of its own.
LUMI_WEB_SITE="$(pwd)/$web/site" LUMI_LEAGUE_SERVER="$(pwd)/$native/server/lumileague" \
  node --test --test-concurrency=1 tests/web/play.test.js tests/web/league.test.js tests/web/kills.test.js

#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are installed. As root it
# installs what is missing with apt-get; otherwise it prints the command.
# "deps.sh test" adds what only the tests need (a PostgreSQL server, tmux,
# clang with libFuzzer for the fuzz targets, and the browser build with its
# browser); "deps.sh web" what the browser build needs (emscripten,
# chromium, the stb headers, node and the npm driver of the browser tests,
# installed into tests/web/node_modules).
set -euo pipefail
profile="${1:-build}"

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libsqlite3-dev libpq-dev libasio-dev libwebsocketpp-dev libicu-dev libssl-dev openssl libncurses-dev libbullet-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev espeak-ng
  fonts-dejavu-core fonts-noto-color-emoji unicode-data
)
if [ "$profile" = "test" ]; then
  packages+=(postgresql tmux clang libclang-rt-dev)
fi
web=false
if [ "$profile" = "test" ] || [ "$profile" = "web" ]; then
  web=true
  packages+=(emscripten chromium libstb-dev)
  # Node as Debian has it, unless a node with its own npm is there already.
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

# The browser tests' driver, from the npm registry at the locked version;
# it drives the system's chromium and downloads no browser.
npm_driver() {
  [ "$web" = true ] || return 0
  local dir tests
  dir="$(cd "$(dirname "$0")/.." && pwd)"
  tests="$dir/tests/web"
  if [ ! -f "$tests/node_modules/.package-lock.json" ] || [ "$tests/package-lock.json" -nt "$tests/node_modules/.package-lock.json" ]; then
    echo "Installing the browser tests' npm packages into tests/web/node_modules"
    (cd "$tests" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  npm_driver
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
  npm_driver
else
  echo "These Debian packages are missing: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

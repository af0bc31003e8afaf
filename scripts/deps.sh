#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are installed. As root it
# installs what is missing with apt-get; otherwise it prints the command.
# "deps.sh test" adds what only the tests need (a PostgreSQL server, tmux,
# clang with libFuzzer for the fuzz targets).
set -euo pipefail
profile="${1:-build}"

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libsqlite3-dev libpq-dev libasio-dev libicu-dev libssl-dev openssl libncurses-dev libbullet-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev espeak-ng
  fonts-dejavu-core fonts-noto-color-emoji unicode-data
)
if [ "$profile" = "test" ]; then
  packages+=(postgresql tmux clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "These Debian packages are missing: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

#!/usr/bin/env bash
# Installs the Debian packages that building and testing Torvane need.
# Runs as root, or through sudo otherwise.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format lld
  googletest libgtest-dev libbenchmark-dev libalglib-dev
  qt6-base-dev libgl-dev
  libcli11-dev nlohmann-json3-dev
  qt6-multimedia-dev libcanberra-dev
  libcurl4-openssl-dev desktop-file-utils appstream
  liburing-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev
  qt6-translations-l10n
  # The window opens files, folders and web pages with xdg-open.
  xdg-utils
  # The run history; a test holds it locked with the sqlite3 tool, as another program would.
  libsqlite3-dev sqlite3
  # torvane-mpi and its tests: MPI's library and headers, and mpirun.
  libopenmpi-dev openmpi-bin
)
if [ "${1:-}" = "--extra" ]; then
  # Looking at the window and comparing with fio.
  packages+=(fio xvfb xdotool imagemagick)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs everything the receiver needs to build, run and be tested on Debian 12.
# Safe to run again: apt skips what is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build
  gnuradio-dev gr-osmosdr libgnuradio-osmosdr0.2.0
  qtbase5-dev libqwt-qt5-dev libx11-dev libxcb1-dev
  libboost-dev libspdlog-dev libfmt-dev libgmp-dev liblog4cpp5-dev
  libgtest-dev libgmock-dev
  xvfb xauth x11-utils imagemagick alsa-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

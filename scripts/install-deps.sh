#!/usr/bin/env bash
# Installs the Debian packages Jorvane needs to build, run and test.
# Idempotent: when every package is present it installs nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  libmpg123-dev libpulse-dev libmp3lame-dev libsndfile1-dev libtag1-dev libsqlite3-dev
  libxcb1-dev
  fonts-dejavu-core fonts-droid-fallback
  xvfb xauth xdotool icewm imagemagick x11-utils xclip
  pulseaudio pulseaudio-utils sox lame python3 python3-xlib
  desktop-file-utils xdg-utils libglib2.0-bin
  librsvg2-bin man-db sqlite3 appstream dpkg-dev lintian
  clang
  dbus-daemon playerctl qt6-wayland weston
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs from Debian's packages whatever the build, the tests and the demo
# need and this machine lacks. As root it installs; otherwise it prints the
# command to run.
set -euo pipefail

PACKAGES=(
  g++ cmake make pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6network6
  libpcre2-dev libvectorscan-dev libpng-dev libssl-dev
  libopenal-dev libsndfile1-dev libfluidsynth-dev timgm6mb-soundfont
  fonts-wqy-microhei fonts-wqy-zenhei
  xvfb xauth
  libxcb1-dev libxcb-xtest0-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"

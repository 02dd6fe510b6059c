#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: a
# package already present is left alone; the package lists are refreshed at
# most once, and only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libmagickcore-6.q16-dev imagemagick libjpeg62-turbo-dev
  qt6-base-dev fonts-dejavu-core
  libasound2-dev
  cups cups-filters libcups2-dev libcairo2-dev poppler-utils
  libsane-dev sane-utils libcurl4-openssl-dev libssl-dev
  binutils
  xvfb x11-utils xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "setup: done"

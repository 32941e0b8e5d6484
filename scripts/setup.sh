#!/usr/bin/env bash
# Installs what building and testing Korvo needs on Debian 12.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang pkg-config
  g++-mingw-w64-i686 binutils-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386 xvfb xauth xdotool imagemagick pulseaudio
  binutils-m68k-linux-gnu
  liblzo2-dev zlib1g-dev googletest libgtest-dev nlohmann-json3-dev
  zip unzip dpkg-dev
)

need_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  name=${p%%:*}
  arch=${p#*:}; [ "$arch" = "$p" ] && arch=""
  query=$name; [ -n "$arch" ] && query="$name:$arch"
  if ! dpkg-query -W -f='${Status}' "$query" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# deb-src entries let the Windows build fetch the LZO sources with apt-get source.
have_src=0
if grep -rqsE '^Types:.*deb-src' /etc/apt/sources.list.d/ 2>/dev/null || grep -qsE '^deb-src ' /etc/apt/sources.list 2>/dev/null; then
  have_src=1
fi

if [ ${#missing[@]} -eq 0 ] && [ $have_src -eq 1 ] && dpkg --print-foreign-architectures | grep -qx i386; then
  exit 0
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_root dpkg --add-architecture i386
fi
if [ $have_src -eq 0 ]; then
  # Mirror the binary archive entries as source entries.
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      | need_root tee /etc/apt/sources.list.d/korvo-src.sources >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' \
      | need_root tee /etc/apt/sources.list.d/korvo-src.list >/dev/null
  fi
fi
export DEBIAN_FRONTEND=noninteractive
need_root apt-get update -qq
need_root apt-get install -y -qq --no-install-recommends "${packages[@]}"

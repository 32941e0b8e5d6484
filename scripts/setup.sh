#!/usr/bin/env bash
# Installs what building and testing Korvo needs on Debian 12, as root
# through apt-get (with sudo when not root). Idempotent: when everything is
# present it only checks and returns.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang pkg-config
  g++-mingw-w64-i686 binutils-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386 xvfb xauth xdotool x11-utils imagemagick sox pulseaudio pulseaudio-utils
  # Direct3D under Wine draws through 32-bit OpenGL (Mesa's software
  # rasteriser on the bench's display); the dialogs' "MS Sans Serif" is Wine's.
  libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386 fonts-wine
  binutils-m68k-linux-gnu
  liblzo2-dev zlib1g-dev googletest libgtest-dev nlohmann-json3-dev
  zip unzip dpkg-dev mtools python3
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    echo "setup.sh: installing packages needs root (or sudo): $*" >&2
    exit 1
  fi
}

apt_get() {
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

update=0
[ ${#missing[@]} -eq 0 ] || update=1

# wine32 is an i386 package.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  update=1
fi

# Source entries let the Windows build fetch the LZO sources with
# apt-get source: the binary archive's entries, mirrored as deb-src.
if ! grep -rqsE '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -rqsE '^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      | as_root tee /etc/apt/sources.list.d/korvo-src.sources >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' \
      | as_root tee /etc/apt/sources.list.d/korvo-src.list >/dev/null
  else
    echo "setup.sh: no apt sources found to mirror as deb-src" >&2
    exit 1
  fi
  update=1
fi

# The source index itself comes with the next update.
if [ $update -eq 0 ] && ! apt-cache showsrc lzo2 2>/dev/null | grep -q '^Package: lzo2'; then
  update=1
fi

[ $update -eq 1 ] || exit 0

apt_get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

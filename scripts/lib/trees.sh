# Shared by test.sh and run.sh (sourced): where the two build trees live and
# how they are configured.
korvo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
korvo_build=${KORVO_BUILD_DIR:-$korvo_root/build}
korvo_jobs=${KORVO_JOBS:-$(n=$(nproc); echo $((n < 8 ? n : 8)))}

# korvo_configure native|windows: configures the tree unless it already is.
korvo_configure() {
  local tree=$korvo_build/$1
  [ -f "$tree/build.ninja" ] && return 0
  if [ "$1" = windows ]; then
    cmake -S "$korvo_root" -B "$tree" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$korvo_root/cmake/mingw-i686.cmake"
  else
    cmake -S "$korvo_root" -B "$tree" -G Ninja
  fi
}

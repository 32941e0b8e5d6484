# Shared by wine-bench.sh and run.sh (sourced, not run): the Wine settings
# that every Korvo prefix uses and the one-time creation of a prefix.

# The environment of every Wine command Korvo's scripts run. Mono and Gecko
# are never installed (nothing of ours needs .NET or a browser engine) and no
# menu entries or file associations are made on the host.
korvo_wine_environment() {
  export WINEPREFIX=$1
  export WINEARCH=win32
  export WINEDEBUG=${KORVO_WINEDEBUG:--all}
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# korvo_wine_make_prefix PREFIX LOG [unmanaged]
# Creates the 32-bit prefix once; a prefix that is already complete is left
# alone. "unmanaged" lets Wine place its windows itself, so that they open
# and close at once on a display without a window manager.
korvo_wine_make_prefix() {
  local prefix=$1 log=$2 mode=${3:-}
  [ -f "$prefix/.korvo-ready" ] && return 0
  korvo_wine_environment "$prefix"
  mkdir -p "$prefix"
  if ! wineboot -i </dev/null >>"$log" 2>&1; then
    echo "wine: could not create the prefix $prefix (see $log)" >&2
    return 1
  fi
  # Wine's own fonts (fonts-wine) in the prefix's font folder, where this
  # Wine looks for them: without them "MS Sans Serif" falls back to a wider
  # face and every dialog comes out wider than its layout.
  local font
  for font in /usr/share/wine/fonts/*; do
    [ -e "$font" ] || continue
    [ -e "$prefix/drive_c/windows/Fonts/${font##*/}" ] || ln -s "$font" "$prefix/drive_c/windows/Fonts/"
  done
  if [ "$mode" = unmanaged ]; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >>"$log" 2>&1 || {
      echo "wine: could not set up the X11 driver in $prefix (see $log)" >&2
      return 1
    }
  fi
  touch "$prefix/.korvo-ready"
}

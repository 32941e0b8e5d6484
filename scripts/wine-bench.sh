#!/usr/bin/env bash
# The Wine test bench: a private X display, sound device and Wine prefix in
# which Windows programs run unattended, are sent keys and clicks, and are
# photographed.
#
#   wine-bench.sh start DIR                 start a bench whose state lives in DIR
#   wine-bench.sh stop DIR                  end every process the bench started
#   wine-bench.sh run DIR [-t S] EXE ARGS   run EXE, at most S seconds (default 300, or
#                                           $KORVO_BENCH_TIMEOUT); exits with its exit
#                                           code, 124 on time-out.
#                                           Starts and stops a bench of its own when
#                                           none runs in DIR.
#   wine-bench.sh spawn DIR [-t S] [NAME=VALUE...] EXE ARGS
#                                           start EXE in the background, with those
#                                           variables set over the bench's; prints its id
#   wine-bench.sh wait DIR ID [-t S]        wait for a spawned EXE; prints its output
#                                           and exits with its exit code
#   wine-bench.sh window DIR TITLE [-t S]   wait until a window of that title shows;
#                                           prints its X window id
#   wine-bench.sh key DIR KEY...            press and release keys (xdotool names: F12,
#                                           Return, shift+F11, a ...)
#   wine-bench.sh keydown|keyup DIR KEY...  hold or release keys
#   wine-bench.sh click DIR X Y [BUTTON]    move the pointer to X,Y and click (1 left)
#   wine-bench.sh shot DIR FILE             screenshot of the whole display (PNG by name)
#   wine-bench.sh env DIR                   print the bench's environment as shell
#                                           exports, for: eval "$(wine-bench.sh env DIR)"
#
# The bench: Xvfb on a free display (1024x768x24, no TCP, its own X cookie),
# a private PulseAudio daemon whose only device is a 44,100 Hz null sink (so
# DirectSound has a device whose play cursor moves in real time), a
# persistent wineserver and a fresh 32-bit prefix made once per start.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/lib/wine-common.sh"

die() { echo "wine-bench: $*" >&2; exit 2; }

[ $# -ge 2 ] || die "usage: wine-bench.sh start|stop|run|spawn|wait|window|key|keydown|keyup|click|shot|env DIR ..."
cmd=$1
dir=$2
shift 2
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
logs=$dir/logs

# Every process the bench starts is listed in DIR/pids ("name pid" lines).
remember() { echo "$1 $2" >>"$dir/pids"; }

alive() { kill -0 "$1" 2>/dev/null; }

# wait_for TENTHS COMMAND...: waits up to TENTHS tenths of a second for COMMAND to succeed.
wait_for() {
  local tenths=$1
  shift
  while ! "$@"; do
    tenths=$((tenths - 1))
    [ $tenths -gt 0 ] || return 1
    sleep 0.1
  done
}

bench_running() {
  [ -f "$dir/env" ] && [ -f "$dir/pids" ] || return 1
  local name pid
  while read -r name pid; do
    case $name in xvfb|pulseaudio|wineserver) alive "$pid" || return 1 ;; esac
  done <"$dir/pids"
}

load_env() {
  [ -f "$dir/env" ] || die "no bench runs in $dir (start one first)"
  set -a
  . "$dir/env"
  set +a
}

xvfb_settled() { [ -e "/tmp/.X11-unix/X$1" ] || ! alive "$2"; }

start_xvfb() {
  local n cookie pid
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  for n in $(seq 90 189); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    rm -f "$dir/Xauthority"
    xauth -q -f "$dir/Xauthority" add ":$n" MIT-MAGIC-COOKIE-1 "$cookie" >>"$logs/xvfb.log" 2>&1
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -auth "$dir/Xauthority" \
      </dev/null >"$logs/xvfb.log" 2>&1 &
    pid=$!
    # Another server may take the number first: then this one ends, try the next.
    wait_for 100 xvfb_settled "$n" "$pid" || true
    if [ -e "/tmp/.X11-unix/X$n" ] && alive "$pid"; then
      remember xvfb "$pid"
      display=":$n"
      return 0
    fi
    alive "$pid" && kill "$pid"
  done
  die "no free X display between :90 and :189"
}

start_pulseaudio() {
  local run=$dir/pulse pid
  mkdir -p "$run"
  chmod 700 "$run"
  cat >"$run/korvo.pa" <<EOF
load-module module-null-sink sink_name=korvo rate=44100 sink_properties=device.description=Korvo
set-default-sink korvo
load-module module-native-protocol-unix socket=$run/native auth-anonymous=1
EOF
  # A private runtime and home folder keep it apart from any user daemon; the
  # D-Bus address points nowhere so that no bus daemon is launched for it.
  # As root PulseAudio warns that it is meant for a user session, and runs.
  env -u DISPLAY XDG_RUNTIME_DIR="$run" HOME="$run" XDG_CONFIG_HOME="$run" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$run/no-bus" \
    pulseaudio -n -F "$run/korvo.pa" --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --log-target=stderr \
    </dev/null >"$logs/pulseaudio.log" 2>&1 &
  pid=$!
  remember pulseaudio "$pid"
  wait_for 100 test -S "$run/native" || die "PulseAudio did not start (see $logs/pulseaudio.log)"
}

write_env() {
  cat >"$dir/env" <<EOF
DISPLAY=$display
XAUTHORITY=$dir/Xauthority
WINEPREFIX=$dir/prefix
WINEARCH=$WINEARCH
WINEDEBUG=$WINEDEBUG
WINEDLLOVERRIDES="$WINEDLLOVERRIDES"
PULSE_SERVER=unix:$dir/pulse/native
PULSE_COOKIE=$dir/pulse/cookie
DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/pulse/no-bus
KORVO_BENCH_DIR=$dir
EOF
}

bench_start() {
  [ -f "$dir/pids" ] && bench_stop
  rm -rf "$dir/prefix" "$dir/pulse" "$dir/env" "$dir/spawned"
  mkdir -p "$logs" "$dir/spawned"
  : >"$logs/wine.log"
  start_xvfb
  start_pulseaudio
  korvo_wine_environment "$dir/prefix"
  write_env
  load_env
  mkdir -p "$WINEPREFIX"
  wineserver -f -p </dev/null >"$logs/wineserver.log" 2>&1 &
  remember wineserver $!
  korvo_wine_make_prefix "$WINEPREFIX" "$logs/wine.log" unmanaged || { bench_stop; exit 1; }
  echo "wine bench up on display $display in $dir"
}

bench_stop() {
  [ -f "$dir/pids" ] || return 0
  # The wineserver of the private prefix ends every Windows process in it.
  if [ -d "$dir/prefix" ]; then
    WINEPREFIX=$dir/prefix wineserver -k </dev/null >/dev/null 2>&1 || true
  fi
  local name pid tenths
  while read -r name pid; do
    alive "$pid" && kill "$pid" 2>/dev/null || true
  done <"$dir/pids"
  while read -r name pid; do
    tenths=50
    while alive "$pid" && [ $tenths -gt 0 ]; do sleep 0.1; tenths=$((tenths - 1)); done
    alive "$pid" && kill -9 "$pid" 2>/dev/null || true
  done <"$dir/pids"
  rm -f "$dir/pids" "$dir/env"
  rm -rf "$dir/prefix" "$dir/pulse"
}

# Parses "-t SECONDS" in front of the remaining arguments into $limit.
parse_limit() {
  limit=$1
  if [ "${2:-}" = -t ]; then
    limit=$3
    shift_by=2
  else
    shift_by=0
  fi
}

# The Windows program's output goes through a file: background Wine services
# started on its behalf would otherwise hold the caller's pipe open.
bench_run() {
  parse_limit "${KORVO_BENCH_TIMEOUT:-300}" "$@"
  shift $shift_by
  [ $# -ge 1 ] || die "run: no program given"
  local own=0 out rc=0
  if ! bench_running; then
    bench_start >/dev/null
    own=1
    trap 'bench_stop' EXIT
  fi
  load_env
  out=$(mktemp "$dir/spawned/run.XXXXXX")
  timeout -k 5 "$limit" wine "$@" </dev/null >"$out" 2>&1 || rc=$?
  cat "$out"
  rm -f "$out"
  [ $rc -eq 124 ] && echo "wine-bench: $1 did not end within $limit s" >&2
  if [ $own -eq 1 ]; then
    bench_stop
    trap - EXIT
  fi
  return $rc
}

bench_spawn() {
  parse_limit 120 "$@"
  shift $shift_by
  [ $# -ge 1 ] || die "spawn: no program given"
  bench_running || die "no bench runs in $dir (start one first)"
  load_env
  local id vars=()
  while [ $# -gt 0 ] && [[ $1 =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; do
    vars+=("$1")
    shift
  done
  [ $# -ge 1 ] || die "spawn: no program given"
  id=$(mktemp -u XXXXXX)
  setsid bash -c 'timeout -k 5 "$0" env "$@"; echo $? >"'"$dir/spawned/$id.rc"'"' \
    "$limit" "${vars[@]}" wine "$@" </dev/null >"$dir/spawned/$id.log" 2>&1 &
  remember spawned $!
  echo "$id"
}

bench_wait() {
  [ $# -ge 1 ] || die "wait: no id given"
  local id=$1
  shift
  parse_limit 120 "$@"
  [ -f "$dir/spawned/$id.log" ] || die "wait: nothing was spawned as $id"
  if ! wait_for $((limit * 10)) test -s "$dir/spawned/$id.rc"; then
    cat "$dir/spawned/$id.log"
    echo "wine-bench: spawned program $id still runs after $limit s" >&2
    return 124
  fi
  cat "$dir/spawned/$id.log"
  return "$(cat "$dir/spawned/$id.rc")"
}

bench_window() {
  [ $# -ge 1 ] || die "window: no title given"
  local title=$1
  shift
  parse_limit 30 "$@"
  load_env
  timeout "$limit" xdotool search --sync --onlyvisible --name "^$title\$" | head -n 1
}

case $cmd in
  start) bench_start ;;
  stop) bench_stop ;;
  run) bench_run "$@" ;;
  spawn) bench_spawn "$@" ;;
  wait) bench_wait "$@" ;;
  window) bench_window "$@" ;;
  key | keydown | keyup) load_env; xdotool "$cmd" --delay 40 "$@" ;;
  click)
    [ $# -ge 2 ] || die "click: X and Y needed"
    load_env
    xdotool mousemove --sync "$1" "$2" click "${3:-1}"
    ;;
  shot)
    [ $# -ge 1 ] || die "shot: no file given"
    load_env
    import -window root "$1"
    ;;
  env) sed -e 's/^/export /' "$dir/env" ;;
  *) die "unknown command $cmd" ;;
esac

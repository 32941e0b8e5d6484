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
#                                           variables set over the bench's; prints its id.
#                                           The program is marked as $KORVO_BENCH_OWNER's.
#   wine-bench.sh wait DIR ID [-t S]        wait for a spawned EXE; prints its output
#                                           and exits with its exit code (124, and the
#                                           program ended, when it still runs after S s)
#   wine-bench.sh end DIR [ID...|--orphans] end spawned programs that still run: those
#                                           given, or every one of $KORVO_BENCH_OWNER;
#                                           --orphans: those whose owner no longer runs
#   wine-bench.sh window DIR TITLE [-t S]   wait until a window of that title shows;
#                                           prints its X window id
#   wine-bench.sh key DIR KEY...            press and release keys as a person does, one
#                                           after the other (xdotool names: F12, Return, a;
#                                           alt+a holds Alt, then presses A), each held
#                                           $KORVO_KEY_HOLD seconds (default 0.1)
#   wine-bench.sh keydown|keyup DIR KEY...  hold or release keys
#   wine-bench.sh click DIR X Y [BUTTON]    move the pointer to X,Y and click (1 left)
#   wine-bench.sh shot DIR FILE             screenshot of the whole display (PNG by name)
#   wine-bench.sh env DIR                   print the bench's environment as shell
#                                           exports, for: eval "$(wine-bench.sh env DIR)"
#
# The bench: Xvfb on a free display (1024x768x24, no TCP, its own X cookie),
# a private PulseAudio daemon whose only device is a 44,100 Hz null sink (so
# DirectSound has a device whose play cursor moves in real time), a
# persistent wineserver and a fresh 32-bit prefix made once per start. Its
# temporary files (Wine's server folder among them) go to DIR/tmp, so that
# stopping it leaves nothing in the system's temporary folder.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/lib/wine-common.sh"

die() { echo "wine-bench: $*" >&2; exit 2; }

[ $# -ge 2 ] || die "usage: wine-bench.sh start|stop|run|spawn|wait|end|window|key|keydown|keyup|click|shot|env DIR ..."
cmd=$1
dir=$2
shift 2
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
logs=$dir/logs
spawned=$dir/spawned

# The bench's own servers are listed in DIR/pids ("name pid" lines); each
# spawned program has its files in DIR/spawned: ID.pid (its process group),
# ID.owner, ID.cmd, ID.log and, once it has ended, ID.rc.
remember() { echo "$1 $2" >>"$dir/pids"; }

alive() { kill -0 "$1" 2>/dev/null; }

# A process of this bench: its command line or its environment names DIR (a
# pid written down long ago may belong to another program by now).
ours() { alive "$1" && grep -qaF -- "$dir" "/proc/$1/cmdline" "/proc/$1/environ" 2>/dev/null; }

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
    ours "$pid" || return 1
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
  env -u DISPLAY XDG_RUNTIME_DIR="$run" HOME="$run" XDG_CONFIG_HOME="$run" TMPDIR="$dir/tmp" \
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
TMPDIR=$dir/tmp
KORVO_BENCH_DIR=$dir
EOF
}

bench_start() {
  [ -f "$dir/pids" ] && bench_stop
  rm -rf "$dir/prefix" "$dir/pulse" "$dir/env" "$spawned" "$dir/tmp"
  mkdir -p "$logs" "$spawned" "$dir/tmp"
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
  local id name pid tenths
  for id in $(spawned_ids); do end_program "$id" 20; done
  [ -f "$dir/pids" ] || return 0
  # The wineserver of the private prefix ends every Windows process in it.
  if [ -d "$dir/prefix" ]; then
    WINEPREFIX=$dir/prefix TMPDIR=$dir/tmp wineserver -k </dev/null >/dev/null 2>&1 || true
  fi
  while read -r name pid; do
    ours "$pid" && kill "$pid" 2>/dev/null || true
  done <"$dir/pids"
  while read -r name pid; do
    tenths=50
    while alive "$pid" && [ $tenths -gt 0 ]; do sleep 0.1; tenths=$((tenths - 1)); done
    ours "$pid" && kill -9 "$pid" 2>/dev/null || true
  done <"$dir/pids"
  rm -f "$dir/pids" "$dir/env"
  rm -rf "$dir/prefix" "$dir/pulse" "$dir/tmp"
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
  out=$(mktemp "$spawned/run.XXXXXX")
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

# The program runs under timeout, which leads a process group of its own
# (the program's Wine process is in it): ending that group ends the program.
bench_spawn() {
  parse_limit 120 "$@"
  shift $shift_by
  [ $# -ge 1 ] || die "spawn: no program given"
  bench_running || die "no bench runs in $dir (start one first)"
  load_env
  local id run vars=()
  while [ $# -gt 0 ] && [[ $1 =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; do
    vars+=("$1")
    shift
  done
  [ $# -ge 1 ] || die "spawn: no program given"
  id=$(mktemp -u XXXXXX)
  run=$spawned/$id
  echo "${KORVO_BENCH_OWNER:-}" >"$run.owner"
  echo "$*" >"$run.cmd"
  setsid bash -c 'timeout -k 5 "$1" env "${@:3}" & echo $! >"$2.pid"; wait $!; echo $? >"$2.rc"' \
    spawn "$limit" "$run" "${vars[@]}" wine "$@" </dev/null >"$run.log" 2>&1 &
  wait_for 100 test -s "$run.pid" || die "spawn: $1 did not start"
  echo "$id"
}

spawned_ids() {
  local file
  for file in "$spawned"/*.pid; do
    [ -e "$file" ] || continue
    file=${file##*/}
    echo "${file%.pid}"
  done
}

group_alive() { kill -0 -- "-$1" 2>/dev/null; }

# end_program ID [TENTHS]: a spawned program that still runs is asked to end
# (SIGTERM to its group) and killed when it has not ended after TENTHS
# tenths of a second. One that has ended is left alone: its group's number
# may belong to another program by now.
end_program() {
  local id=$1 tenths=${2:-30} group
  [ -s "$spawned/$id.pid" ] && [ ! -e "$spawned/$id.rc" ] || return 0
  group=$(cat "$spawned/$id.pid")
  kill -TERM -- "-$group" 2>/dev/null || kill -TERM "$group" 2>/dev/null || true
  while group_alive "$group" && [ $tenths -gt 0 ]; do
    sleep 0.1
    tenths=$((tenths - 1))
  done
  if group_alive "$group"; then kill -KILL -- "-$group" 2>/dev/null || true; fi
  wait_for 50 test -e "$spawned/$id.rc" || true
  echo "wine-bench: ended spawned program $id ($(cat "$spawned/$id.cmd" 2>/dev/null || true))" >&2
}

bench_end() {
  local id owner ids=()
  if [ $# -gt 0 ] && [ "$1" != --orphans ]; then
    ids=("$@")
  else
    [ $# -gt 0 ] || [ -n "${KORVO_BENCH_OWNER:-}" ] || die "end: no id given and no KORVO_BENCH_OWNER set"
    for id in $(spawned_ids); do
      owner=$(cat "$spawned/$id.owner" 2>/dev/null || true)
      if [ $# -eq 0 ]; then
        [ "$owner" != "$KORVO_BENCH_OWNER" ] || ids+=("$id")
      elif [ -n "$owner" ] && ! alive "$owner"; then
        ids+=("$id")
      fi
    done
  fi
  for id in "${ids[@]}"; do end_program "$id"; done
}

bench_wait() {
  [ $# -ge 1 ] || die "wait: no id given"
  local id=$1
  shift
  parse_limit 120 "$@"
  [ -f "$spawned/$id.log" ] || die "wait: nothing was spawned as $id"
  if ! wait_for $((limit * 10)) test -s "$spawned/$id.rc"; then
    end_program "$id"
    cat "$spawned/$id.log"
    echo "wine-bench: spawned program $id still ran after $limit s" >&2
    return 124
  fi
  cat "$spawned/$id.log"
  return "$(cat "$spawned/$id.rc")"
}

bench_window() {
  [ $# -ge 1 ] || die "window: no title given"
  local title=$1
  shift
  parse_limit 30 "$@"
  load_env
  timeout "$limit" xdotool search --sync --onlyvisible --name "^$title\$" | head -n 1
}

# Each key of a combination goes down after the one before it and they come
# up in the reverse order, KORVO_KEY_HOLD seconds apart: a person's Alt+A,
# which a keyboard read now and then sees as Alt first, then A.
bench_key() {
  local hold=${KORVO_KEY_HOLD:-0.1} key i parts steps=()
  for key in "$@"; do
    IFS=+ read -ra parts <<<"$key"
    for ((i = 0; i < ${#parts[@]}; i++)); do steps+=(keydown "${parts[i]}" sleep "$hold"); done
    for ((i = ${#parts[@]} - 1; i >= 0; i--)); do steps+=(keyup "${parts[i]}" sleep "$hold"); done
  done
  [ ${#steps[@]} -gt 0 ] || die "key: no key given"
  load_env
  xdotool "${steps[@]}"
}

case $cmd in
  start) bench_start ;;
  stop) bench_stop ;;
  run) bench_run "$@" ;;
  spawn) bench_spawn "$@" ;;
  wait) bench_wait "$@" ;;
  end) bench_end "$@" ;;
  window) bench_window "$@" ;;
  key) bench_key "$@" ;;
  keydown | keyup) load_env; xdotool "$cmd" --delay 40 "$@" ;;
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

#!/usr/bin/env bash
# Starts a private desktop session (Xvfb, a session bus, the accessibility bus and its registry),
# runs the end-to-end driver against the built app in it, and stops everything again.
# Usage: run_e2e.sh <nookmark binary> [command …]
# With a command, runs that in the session instead of the driver (e.g. a shell, to explore the
# accessible tree with dump_tree.py); NOOKMARK_APP then names the binary.
set -uo pipefail
if [ $# -lt 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 <nookmark binary> [command …]" >&2
  exit 2
fi
app=$(readlink -f "$1")
shift
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/nookmark-e2e.XXXXXX")
pids=()

stop_pid() {
  local pid=$1
  kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

cleanup() {
  # Last started first; the bus launcher's own bus daemon is its child, so collect that too.
  local i pid children=()
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    children+=($(pgrep -P "$pid" 2>/dev/null || true))
    stop_pid "$pid"
  done
  for pid in "${children[@]}"; do stop_pid "$pid"; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

die() {
  echo "e2e: FAIL: $*" >&2
  for log in "$work"/*.log; do
    [ -s "$log" ] || continue
    echo "---- $(basename "$log") ----" >&2
    tail -n 50 "$log" >&2
  done
  exit 1
}

# Polls a command until it succeeds; the machine may be busy, so the limits are generous.
await() {
  local what=$1 seconds=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || die "timed out after ${seconds}s waiting for $what"
    sleep 0.1
  done
}

for tool in Xvfb dbus-daemon dbus-send xdotool /usr/libexec/at-spi-bus-launcher /usr/libexec/at-spi2-registryd; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps installs it)"
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || die "python3-pyatspi is missing (scripts/install-deps installs it)"

export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$HOME"
unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"

# Xvfb picks a free display number and writes it to the descriptor it is given.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
await "Xvfb to report its display" 30 grep -q '[0-9]' "$work/display"
export DISPLAY=":$(head -n1 "$work/display" | tr -d '[:space:]')"
await "the X display $DISPLAY" 30 xdotool getdisplaygeometry

dbus-daemon --session --fork --nopidfile --print-address=4 --print-pid=5 4>"$work/bus.address" 5>"$work/bus.pid" \
  >"$work/dbus.log" 2>&1 || die "dbus-daemon did not start"
pids+=("$(head -n1 "$work/bus.pid")")
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus.address")

/usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 >"$work/a11y-bus.log" 2>&1 &
pids+=($!)
await "the accessibility bus" 30 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress
/usr/libexec/at-spi2-registryd >"$work/a11y-registry.log" 2>&1 &
pids+=($!)
await "the accessibility registry" 30 /usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount'

# glibc writes fatal errors (e.g. a double free) to the terminal, which a test run has none of.
export PYTHONDONTWRITEBYTECODE=1 LIBC_FATAL_STDERR_=1
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
export NOOKMARK_APP="$app"
if [ $# -gt 0 ]; then
  "$@"
  exit $?
fi
/usr/bin/python3 "$here/e2e_drive.py" "$app" "$work"

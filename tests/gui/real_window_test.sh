#!/usr/bin/env bash
# The program in a real X window, on an X server of the test's own:
#   start bin/quillon, wait for its 542 x 680 main window, check that the
#   rotated preview is not blank, export 1000 x 500 and close the large-image
#   window, close the window with its close button and expect the program to
#   end with status 0.
# Usage: real_window_test.sh QUILLON_EXECUTABLE WORK_FOLDER
#
# Each check is a small function; further steps (an export, say) go between
# the preview check and the close.
set -euo pipefail

exe=$1
work=$2
mkdir -p "$work"
export QT_QPA_PLATFORM=xcb
# The program keeps its menu choices under XDG_CONFIG_HOME: a folder of the
# test's own, so that it starts as a first run and leaves the user's alone.
rm -rf "$work/config"
export XDG_CONFIG_HOME=$work/config

fail() {
  echo "real-window test: $*" >&2
  show_logs
  exit 1  # stop_server, on exit, ends the program and the server
}

# What the program and the server said, for a failure's report.
show_logs() {
  local log
  for log in "$work/program.log" "$work/xvfb.log"; do
    [[ -s $log ]] && { echo "--- ${log##*/}:"; cat "$log"; } >&2
  done
  return 0
}

# The X server: Xvfb picks a display that no other server holds (-displayfd
# tries each number's lock file and sockets, and writes the one it took once
# it accepts clients), so runs side by side, or a server left over from an
# earlier run, can never leave the program talking to a stranger's display.
# Clients need the cookie of the server's authority file; the server reads
# every cookie in it whatever display the entry names, so the entry is written
# before the number is known and once more under that number for the clients.
# -noreset: an X server resets itself when its last client leaves, and the
# probe below is its first client, so without it the program would connect
# while the server resets (a loaded machine once saw it refused there).
start_server() {
  local auth=$work/Xauthority display_file=$work/display cookie
  rm -f "$display_file"
  : >"$auth"  # an empty file, so that xauth starts it without a warning
  cookie=$(mcookie)
  xauth -q -f "$auth" add :0 . "$cookie"
  Xvfb -displayfd 3 -nolisten tcp -noreset -auth "$auth" -screen 0 1280x1024x24 \
    3>"$display_file" 2>"$work/xvfb.log" &
  server=$!
  local n
  for _ in $(seq 300); do
    # Xvfb writes the number and a newline in one go.
    if (( $(wc -l <"$display_file") > 0 )); then
      n=$(head -n 1 "$display_file")
      xauth -q -f "$auth" add ":$n" . "$cookie"
      export DISPLAY=:$n XAUTHORITY=$auth
      return 0
    fi
    kill -0 "$server" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.1
  done
  fail "Xvfb gave no display number"
}

# Ends the program and the server, the server forcibly if it has not gone
# within five seconds, so that a server that no longer answers cannot hold the
# test until its time-out.
stop_server() {
  if [[ -n ${pid:-} ]]; then kill "$pid" 2>/dev/null || true; fi
  pid=
  if [[ -n ${server:-} ]] && kill "$server" 2>/dev/null; then
    for _ in $(seq 50); do
      kill -0 "$server" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  server=
  return 0
}
trap stop_server EXIT

# Prints the id of the first visible window named exactly $1 whose size is
# $2 x $3, waiting up to 30 seconds for it. Returns 1 if none appeared in that
# time, 2 if the program ended first (it runs in $(...), so the caller fails).
wait_for_window() {
  local name=$1 width=$2 height=$3 id geometry
  for _ in $(seq 300); do
    for id in $(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null); do
      geometry=$(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
      if [[ $geometry == "${width}x${height}" ]]; then
        echo "$id"
        return 0
      fi
    done
    kill -0 "$pid" 2>/dev/null || return 2
    sleep 0.1
  done
  return 1
}

# Fails with what wait_for_window's status $1 means for window $2.
window_missing() {
  (( $1 == 2 )) && fail "the program ended before its $2 window appeared"
  fail "no $2 window appeared within 30 seconds"
}

# Number of distinct colours in rectangle W x H at (X, Y) of window $1.
colours_in() {
  local id=$1 w=$2 h=$3 x=$4 y=$5 shot="$work/window-$1.png"
  import -window "$id" "$shot"
  convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -format '%k' info:
}

# Waits up to 20 seconds for rectangle W x H at (X, Y) of window $1 to show
# more than 50 colours (a map, not a blank box: a loaded machine can take a
# while to paint it), then prints how many it shows.
wait_for_map_in() {
  local n=0
  for _ in $(seq 40); do
    n=$(colours_in "$@")
    (( n > 50 )) && break
    sleep 0.5
  done
  echo "$n"
}

# Left click at (x, y) of window $1.
click_at() {
  xdotool mousemove --window "$1" "$2" "$3" sleep 0.2 click 1
}

# Waits up to 30 seconds for window $1 to be gone while the program runs on.
wait_for_window_gone() {
  for _ in $(seq 300); do
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended when a window closed"
    sleep 0.1
  done
  fail "window $1 did not close"
}

# Waits up to 30 seconds for the program to end and sets status to its exit
# status (run in this shell, not in $(...): only the parent can wait).
wait_for_exit() {
  for _ in $(seq 300); do
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" || status=$?
      pid=
      return 0
    fi
    sleep 0.1
  done
  fail "the program did not end after its close button was clicked"
}

# A server that started but does not let a client in, the probe or the
# program (which then ends at once, saying it could not connect), is replaced,
# twice at most: a fault of the machine, not of the program, seen now and then
# on a loaded machine. Any other early end of the program fails the test.
for attempt in 1 2 3; do
  start_server
  if xdpyinfo >/dev/null 2>&1; then
    "$exe" 2>"$work/program.log" &
    pid=$!
    status=0
    main=$(wait_for_window Quillon 542 680) && break || status=$?
    (( status == 2 )) && grep -q 'could not connect to display' "$work/program.log" ||
      window_missing "$status" "main"
  fi
  (( attempt < 3 )) || fail "no client could connect to display $DISPLAY"
  echo "real-window test: display $DISPLAY let no client in; starting another server" >&2
  stop_server
done

preview_colours=$(wait_for_map_in "$main" 500 250 21 310)
(( preview_colours > 50 )) || fail "the preview looks blank ($preview_colours colours)"
plain_colours=$(wait_for_map_in "$main" 500 250 21 49)
(( plain_colours > 50 )) || fail "the plain map looks blank ($plain_colours colours)"

# Export 1000 x 500: the large-image window opens over the main window with
# the map in its preview; its close button closes it and the program goes on.
click_at "$main" 424 590  # pct1000, 113 x 33 at (368, 574)
large=$(wait_for_window Form2 1042 580) || window_missing $? "large-image"
large_colours=$(wait_for_map_in "$large" 1000 500 21 57)
(( large_colours > 50 )) || fail "the large preview looks blank ($large_colours colours)"
click_at "$large" 1023 15  # its close button, 20 x 20 at (1013, 5)
wait_for_window_gone "$large"

click_at "$main" 522 15  # the close button, 20 x 20 at (512, 5)
wait_for_exit
[[ $status == 0 ]] || fail "the program ended with status $status"
echo "real-window test passed: preview $preview_colours colours, large preview $large_colours colours, exit status 0"

# Helpers for the benchmarks that drive the program's real window from
# outside: a virtual display, the stand-in panel, the program with its frame
# log, sign-in by keys, and reading the frame log. Sourced, not run.
#
# The caller sets `build` (a Release tree) and `work` (a scratch folder that
# the EXIT trap removes) and calls `bench_start_display` first.

bench_pids=()

bench_cleanup() {
  for pid in "${bench_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}

bench_need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$(basename "$0"): $tool is missing" >&2; exit 2; }
  done
}

# The screen, and the program's window on it: BENCH_SCREEN=1280x720 for a run
# that leaves more of the machine to other work.
bench_screen="${BENCH_SCREEN:-1920x1080}"

# ARGS... go to Xvfb (the key repeat's -ardelay and -arinterval, say).
bench_start_display() {
  local display=":$((200 + RANDOM % 300))"
  Xvfb "$display" -screen 0 "${bench_screen}x24" -nolisten tcp "$@" >"$work/xvfb.log" 2>&1 &
  bench_pids+=($!)
  export DISPLAY="$display"
  for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
}

bench_now() { date +%s%N; }

# Starts velmora-peers with ARGS... on a free port; sets peers_pid and port.
bench_start_peers() {
  local out="$work/peers-$RANDOM.out"
  "$build/tools/peers/velmora-peers" --no-media "$@" >"$out" 2>&1 &
  peers_pid=$!
  bench_pids+=("$peers_pid")
  port=""
  for _ in $(seq 600); do
    port="$(sed -n 's/^port //p' "$out")"
    [ -n "$port" ] && break
    sleep 0.2
  done
  [ -n "$port" ] || { echo "$(basename "$0"): the stand-in panel did not start" >&2; exit 1; }
}

# Starts the program against the peers on `port` with a fresh home under
# HOME_DIR and its frame log in FRAMES; sets app_pid and brings its window to
# the whole screen with the pointer out of the way. QSG_RENDER_TIMING=1 has
# Qt write each frame's sync, render and swap times to HOME_DIR/app.out.
# BENCH_SHADERS=DIR keeps the compiled GL shaders (Mesa's and Qt's caches) in
# DIR across starts, as a user's own cache folder keeps them after the first.
bench_start_app() {
  local home="$1" frames="$2"
  mkdir -p "$home/appdata" "$home/runtime" && chmod 700 "$home/runtime"
  local cache="$home/cache"
  if [ -n "${BENCH_SHADERS:-}" ]; then
    cache="$BENCH_SHADERS"
    rm -rf "$cache/VelmoraTV" # only the shaders are kept: no pictures from the last start
  fi
  HOME="$home" APPDATA="$home/appdata" XDG_RUNTIME_DIR="$home/runtime" \
    XDG_CACHE_HOME="$cache" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb QSG_RENDER_TIMING=${QSG_RENDER_TIMING:-} \
    "$build/src/velmora-tv" --backend-url "http://127.0.0.1:$port/v1" --frame-log "$frames" \
    >"$home/app.out" 2>&1 &
  app_pid=$!
  bench_pids+=("$app_pid")
  local window
  window="$(xdotool search --sync --onlyvisible --name "Velmora TV" | head -1)"
  local width="${bench_screen%x*}" height="${bench_screen#*x}"
  xdotool windowsize "$window" "$width" "$height" windowmove "$window" 0 0 windowfocus "$window"
  xdotool mousemove $((width - 1)) $((height - 1))
  sleep 4
}

# Types the demo account into the sign-in form; prints the time OK was pressed.
bench_sign_in() {
  xdotool type --delay 80 demo
  xdotool key Tab
  sleep 0.3
  xdotool type --delay 80 demo
  sleep 0.3
  bench_now
  xdotool key Return
}

# Waits up to SECONDS for the mark NAME (its COUNT-th, default the first) in
# the frame log FRAMES; prints the mark's time, or nothing.
bench_wait_mark() {
  local frames="$1" name="$2" seconds="$3" count="${4:-1}"
  for _ in $(seq $((seconds * 10))); do
    local at
    at="$(awk -v name="$name" -v count="$count" \
      '$1 == "#" && $2 == name && ++seen == count { print $3; exit }' "$frames" 2>/dev/null)"
    [ -n "$at" ] && { echo "$at"; return; }
    sleep 0.1
  done
}

# The first frame in FRAMES shown at or after TIME (nanoseconds), waiting up
# to five seconds for it to be drawn.
bench_frame_after() {
  for _ in $(seq 50); do
    local frame
    frame="$(awk -v at="$2" '$1 != "#" && $1 + 0 >= at + 0 { print $1; exit }' "$1")"
    [ -n "$frame" ] && { echo "$frame"; return; }
    sleep 0.1
  done
  echo "bench_frame_after: no frame drawn after the mark" >&2
  return 1
}

# Frames of FRAMES between FROM and TO (nanoseconds): how many, how many came
# more than 33 ms after the one before, and the longest gap in ms.
bench_frames_between() {
  awk -v from="$2" -v to="$3" '
    $1 == "#" { next }
    $1 + 0 < from + 0 || $1 + 0 > to + 0 { next }
    { if (prev) { gap = ($1 - prev) / 1e6; ++frames; if (gap > 33) ++slow; if (gap > worst) worst = gap }
      prev = $1 }
    END { printf "%d %d %.0f\n", frames, slow, worst }' "$1"
}

bench_rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
# The part of it that is the program's own memory, not libraries mapped from disk.
bench_anon_kb() { awk '/^RssAnon/ { print $2 }' "/proc/$1/status"; }

bench_shot() {
  [ -n "${SHOTS:-}" ] || return 0
  mkdir -p "$SHOTS"
  import -window root "$SHOTS/$1.png" 2>/dev/null || true
}

#!/usr/bin/env bash
# Multiview's cost, in the program's real window under a virtual display,
# with the stand-in panel's live channels at 1280x720 and 25 frames a second:
#
#  1. the baseline: one channel full screen from live TV;
#  2. multiview with 4 cells, opened from the channel menu by keys;
#  3. the same with 9 cells, chosen on the top bar by keys.
#
# Each phase settles for 10 s, then is measured for SECONDS (60 by default):
# the program's CPU use (100 % is one core), its resident memory at the end,
# the frames the engines dropped (over all of them, in the first and the
# second half of the span, so that growth shows) and the window's frames.
# Multiview's figures are also given as ratios to the baseline.
#
# usage: bench/multiview_bench.sh BUILD_DIR [SECONDS]
#   BUILD_DIR holds src/velmora-tv and tools/peers/velmora-peers (a Release
#   tree). Needs Xvfb, xdotool and ffmpeg (the panel makes its media once;
#   PEERS_DATA=DIR keeps them for the next run). SHOTS=DIR keeps screenshots.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: multiview_bench.sh BUILD_DIR [SECONDS]}" && pwd)"
seconds="${2:-60}"
work="$(mktemp -d)"
# shellcheck source=bench/window_bench.sh
. "$here/window_bench.sh"
trap bench_cleanup EXIT
bench_need Xvfb xdotool ffmpeg "$build/src/velmora-tv" "$build/tools/peers/velmora-peers"
bench_start_display -ardelay 250 -arinterval 33

start_peers_720p() {
  local out="$work/peers.out"
  "$build/tools/peers/velmora-peers" --live-720p --data "${PEERS_DATA:-$work/peers-data}" \
    >"$out" 2>&1 &
  peers_pid=$!
  bench_pids+=("$peers_pid")
  port=""
  for _ in $(seq 1500); do # making the media takes a minute or two
    port="$(sed -n 's/^port //p' "$out")"
    [ -n "$port" ] && break
    sleep 0.2
  done
  [ -n "$port" ] || { echo "multiview_bench: the stand-in panel did not start" >&2; exit 1; }
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }

# Frames the engines dropped between FROM and TO (nanoseconds): each engine
# reports its own running count, so the growth of each is summed.
dropped_between() {
  awk -v from="$1" -v to="$2" '
    $1 == "#" && ($2 == "dropped-by-output" || $2 == "dropped-by-decoder") {
      key = $2 " " $5
      if ($3 + 0 <= from + 0) start[key] = $4 + 0
      if ($3 + 0 <= to + 0) end[key] = $4 + 0 }
    END { for (k in end) { d = end[k] - start[k]; if (d > 0) total += d }
          print total + 0 }' "$frames"
}

# Measures the running phase NAME for `seconds`; prints one result line:
# NAME cpu% rss_mib dropped_first_half dropped_second_half frames slow_frames
measure() {
  local name="$1" t0 t1 tm ticks0 ticks1 s0 s1
  sleep 10
  t0="$(bench_now)"; ticks0="$(cpu_ticks)"; s0="$(date +%s.%N)"
  sleep $((seconds / 2))
  tm="$(bench_now)"
  sleep $((seconds - seconds / 2))
  t1="$(bench_now)"; ticks1="$(cpu_ticks)"; s1="$(date +%s.%N)"
  bench_shot "multiview-bench-$name"
  local cpu rss first second drawn
  cpu="$(awk -v t=$((ticks1 - ticks0)) -v a="$s0" -v b="$s1" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%.0f", 100 * t / hz / (b - a) }')"
  rss="$(awk -v k="$(bench_rss_kb "$app_pid")" 'BEGIN { printf "%.0f", k / 1024 }')"
  first="$(dropped_between "$t0" "$tm")"
  second="$(dropped_between "$tm" "$t1")"
  drawn="$(bench_frames_between "$frames" "$t0" "$t1")"
  echo "$name $cpu $rss $first $second $drawn"
}

start_peers_720p
frames="$work/frames"
bench_start_app "$work/home" "$frames"
bench_sign_in >/dev/null
[ -n "$(bench_wait_mark "$frames" live-rows 60)" ] || {
  echo "multiview_bench: live TV did not open; the program said:" >&2
  tail -20 "$work/home/app.out" >&2
  exit 1
}
sleep 3
xdotool key Right # from the categories to the first channel's row
sleep 1
xdotool key Return # its programme on now: full screen
results=("$(measure one-channel)")

xdotool key Escape # back to the guide
sleep 2
xdotool keydown Return # a held OK: the channel menu
sleep 1.6
xdotool keyup Return
sleep 1
xdotool key Down Down Down # "Multiview"
xdotool key Return
results+=("$(measure 4-cells)")

xdotool key Up Right Right # the bar's "9"
xdotool key Return
results+=("$(measure 9-cells)")

kill -0 "$app_pid" 2>/dev/null || { echo "multiview_bench: the program ended" >&2; exit 1; }
printf '%s\n' "${results[@]}" | awk -v span="$seconds" '
  { name[NR] = $1; cpu[NR] = $2; rss[NR] = $3; d1[NR] = $4; d2[NR] = $5
    fr[NR] = $6; slow[NR] = $7 }
  END {
    printf "%d s per phase, live channels at 1280x720, 25 frames a second\n", span
    printf "%-12s %6s %8s %22s %14s\n", "phase", "CPU %", "RSS MiB", "dropped (1st/2nd half)", "window frames"
    for (i = 1; i <= NR; ++i)
      printf "%-12s %6d %8d %15d / %-6d %8d (%d slow)\n", name[i], cpu[i], rss[i], d1[i], d2[i], fr[i], slow[i]
    for (i = 2; i <= NR; ++i)
      printf "%s to one channel: CPU x%.2f, RSS x%.2f\n", name[i], cpu[i] / (cpu[1] ? cpu[1] : 1), rss[i] / (rss[1] ? rss[1] : 1)
  }'
echo "Console lines with a warning or error: $(grep -iE 'warn|error|critical' "$work/home/app.out" | grep -vcE '^ALSA lib|^\[[WE]\]\[[0-9.]+\] pw\.' || true)"

#!/usr/bin/env bash
# What each page costs at rest: the program's CPU time over ten seconds with
# nothing pressed and nothing arriving, as a share of one core, in its real
# window under a virtual display with software drawing (as on a machine with
# no graphics driver, the worst case). A page that redraws while nothing
# changes shows here at once: a spinner at 60 frames a second costs a core.
#
# The stand-in panel serves no media, so live TV's preview stays black: the
# figure is the screen's own cost, not the decoding of a channel.
#
# usage: bench/idle_cpu_bench.sh BUILD_DIR
#   BUILD_DIR holds src/velmora-tv and tools/peers/velmora-peers (a Release
#   tree). Needs Xvfb and xdotool; SHOTS=DIR keeps a screenshot per page
#   (with ImageMagick's import).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: idle_cpu_bench.sh BUILD_DIR}" && pwd)"
work="$(mktemp -d)"
# shellcheck source=bench/window_bench.sh
. "$here/window_bench.sh"
trap bench_cleanup EXIT
bench_need Xvfb xdotool "$build/src/velmora-tv" "$build/tools/peers/velmora-peers"
bench_start_display
bench_start_peers
bench_start_app "$work/home" "$work/frames.log"

ticks_per_second="$(getconf CLK_TCK)"
# The program's user and system time so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }

# Prints NAME and the share of a core the program used over SECONDS at rest.
measure() {
  local name="$1" seconds="${2:-10}" before after
  local width="${bench_screen%x*}" height="${bench_screen#*x}"
  xdotool mousemove $((width - 1)) $((height - 1)) # off the sidebar: it narrows
  sleep 3 # what the page starts settles
  before="$(cpu_ticks)"
  sleep "$seconds"
  after="$(cpu_ticks)"
  if [ -n "${SHOTS:-}" ]; then
    mkdir -p "$SHOTS" && import -window root "$SHOTS/idle-$name.png" 2>/dev/null || true
  fi
  awk -v name="$name" -v t="$((after - before))" -v hz="$ticks_per_second" -v s="$seconds" \
    'BEGIN { printf "%-10s %5.1f %% of a core\n", name, 100 * t / hz / s }'
}

# Opens the sidebar's entry INDEX with a click (Search 0, Live TV 1, TV
# Guide 2, Movies 3, Series 4, Library 5, Settings 6).
open_entry() {
  xdotool mousemove 36 $((111 + 54 * $1)) click 1
}

measure sign-in
bench_sign_in >/dev/null
sleep 8
measure live-tv
for page in "search 0" "tv-guide 2" "movies 3" "series 4" "library 5" "settings 6"; do
  set -- $page
  open_entry "$2"
  measure "$1"
done

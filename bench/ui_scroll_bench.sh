#!/usr/bin/env bash
# The movie and search screens at provider scale, as a remote user meets
# them: under a virtual display, the program signs in to the stand-in panel,
# opens Movies, and the X server's own key auto-repeat scrolls the home screen
# to its last category and back, then a big category's grid end to end and
# back, then the 1,000 hits of a search. Done twice, on a large catalogue and
# on a baseline one, in the same run.
#
# The program writes the time of every frame it shows (--frame-log). While a
# key is held the views animate without a pause, so a gap of more than 33 ms
# between two frames is a stall a person sees. The time after the last frame
# of a span is left out: a view held against its end has nothing to draw.
#
# usage: bench/ui_scroll_bench.sh BUILD_DIR [TITLES] [BASELINE_TITLES]
#   BUILD_DIR holds src/velmora-tv and tools/peers/velmora-peers (a Release tree).
#   Needs Xvfb and xdotool; SHOTS=DIR keeps a screenshot of each end reached
#   (ImageMagick's import).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: ui_scroll_bench.sh BUILD_DIR [TITLES] [BASELINE_TITLES]}" && pwd)"
titles="${2:-300000}"
baseline="${3:-30000}"
categories=400
work="$(mktemp -d)"
# shellcheck source=bench/window_bench.sh
. "$here/window_bench.sh"
trap bench_cleanup EXIT
bench_need Xvfb xdotool "$build/src/velmora-tv" "$build/tools/peers/velmora-peers"
bench_start_display

# Holds KEY for SECONDS and records the span under LABEL.
hold() {
  local label="$1" key="$2" seconds="$3"
  local start; start="$(bench_now)"
  xdotool keydown "$key"
  sleep "$seconds"
  xdotool keyup "$key"
  echo "$label $start $(bench_now)" >>"$marks"
  sleep 1
}

tap() { xdotool key --delay 120 "$@"; sleep 0.3; }

# One program run on a catalogue of TITLES; writes LABEL's marks and frames.
run() {
  local label="$1" count="$2"
  local home="$work/home-$label"
  marks="$work/marks-$label"
  : >"$marks"

  bench_start_peers --titles "$count" --categories "$categories" --data "$home/peers"
  bench_start_app "$home" "$work/frames-$label"
  bench_sign_in >/dev/null
  sleep 15             # sign-in and the channel list
  tap Left Down Return # the sidebar's Movies
  sleep 20             # the categories, the first rows and, in the background, the index
  local settled; settled="$(bench_rss_kb "$app_pid")"

  # 400 rows at 25 repeats a second: 17 s to the end.
  hold home-down Down 22
  bench_shot "$label-home-end"
  hold home-up Up 22
  # Along the first row to "See all →", which opens the grid of the biggest category.
  xdotool key --delay 90 $(printf 'Right %.0s' $(seq 40))
  sleep 0.5
  tap Return
  sleep 8
  hold grid-down Down 36
  bench_shot "$label-grid-end"
  hold grid-up Up 36

  # Search: back to the sidebar, up to Search, a common three-letter query
  # (1,000 hits), and its grid end to end. The index was built in the
  # background when Movies opened.
  tap Escape Escape Up Up Return
  sleep 2
  xdotool type --delay 150 the
  sleep 3
  bench_shot "$label-search"
  tap Down
  hold search-down Down 12
  bench_shot "$label-search-end"
  hold search-up Up 12

  if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "ui_scroll_bench: velmora-tv stopped during the $label run; its output:" >&2
    tail -20 "$home/app.out" >&2
    exit 1
  fi
  local peak; peak="$(grep VmHWM "/proc/$app_pid/status" | awk '{print $2}')"
  echo "$label $count $settled $peak" >>"$work/memory"
  kill "$app_pid" "$peers_pid"
  wait "$app_pid" "$peers_pid" 2>/dev/null || true
}

# Frames in each held span (the repeat delay and the time after the span's
# last frame left out): how many, how many over 33 ms, the longest gap, and
# when the view came to rest at its end. A view held against its end draws
# nothing until something else changes (a clock, say): the first gap of over
# a second ends the span there, and its time is reported instead of counted.
analyse() {
  local label="$1"
  awk -v label="$label" '
    FNR == NR { from[$1] = $2 + 800000000; to[$1] = $3; order[++n] = $1; next }
    $1 != "#" { t[++m] = $1 } # marks are not frames
    END {
      for (i = 1; i <= n; ++i) {
        span = order[i]; frames = 0; slow = 0; worst = 0; prev = 0; rest = "-"
        for (j = 1; j <= m; ++j) {
          if (t[j] < from[span] || t[j] > to[span]) continue
          if (prev) {
            gap = (t[j] - prev) / 1e6
            if (gap > 1000) { rest = sprintf("%.1f", (prev - from[span]) / 1e9 + 0.8); break }
            ++frames; if (gap > 33) ++slow; if (gap > worst) worst = gap
          }
          prev = t[j]
        }
        printf "%s %s %d %d %.0f %s\n", label, span, frames, slow, worst, rest
      }
    }' "$work/marks-$label" "$work/frames-$label"
}

run baseline "$baseline"
run large "$titles"
{ analyse baseline; analyse large; } >"$work/spans"

echo "Frames while scrolling by key repeat (gaps over 33 ms / frames):"
printf '%-10s %-12s %8s %8s %10s %10s\n' catalogue span frames ">33ms" "worst ms" "at rest s"
while read -r label span frames slow worst rest; do
  printf '%-10s %-12s %8d %8d %10s %10s\n' "$label" "$span" "$frames" "$slow" "$worst" "$rest"
done <"$work/spans"
awk '
  { frames[$1] += $3; slow[$1] += $4 }
  END {
    b = slow["baseline"] / (frames["baseline"] ? frames["baseline"] : 1)
    l = slow["large"] / (frames["large"] ? frames["large"] : 1)
    printf "share of frames over 33 ms: baseline %.3f, large %.3f, ratio %.2f\n", b, l, (b > 0 ? l / b : 0)
  }' "$work/spans"
echo "Memory (kB):"
while read -r label count settled peak; do
  printf '%-10s %7d titles: %8d on opening Movies, %8d peak, growth while scrolling %d\n' \
    "$label" "$count" "$settled" "$peak" "$((peak - settled))"
done <"$work/memory"
awk '{ peak[$1] = $4; grow[$1] = $4 - $3 }
  END { printf "peak large / peak baseline: %.2f; growth large / image cache (163840 kB): %.2f\n",
        peak["large"] / peak["baseline"], grow["large"] / 163840 }' "$work/memory"

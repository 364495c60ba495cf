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

build="$(cd "${1:?usage: ui_scroll_bench.sh BUILD_DIR [TITLES] [BASELINE_TITLES]}" && pwd)"
titles="${2:-300000}"
baseline="${3:-30000}"
categories=400
app="$build/src/velmora-tv"
peers="$build/tools/peers/velmora-peers"
for tool in Xvfb xdotool "$app" "$peers"; do
  command -v "$tool" >/dev/null || { echo "ui_scroll_bench: $tool is missing" >&2; exit 2; }
done

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=":$((200 + RANDOM % 300))"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

now() { date +%s%N; }

# Holds KEY for SECONDS and records the span under LABEL.
hold() {
  local label="$1" key="$2" seconds="$3"
  local start; start="$(now)"
  xdotool keydown "$key"
  sleep "$seconds"
  xdotool keyup "$key"
  echo "$label $start $(now)" >>"$marks"
  sleep 1
}

tap() { xdotool key --delay 120 "$@"; sleep 0.3; }

shot() {
  [ -n "${SHOTS:-}" ] || return 0
  mkdir -p "$SHOTS"
  import -window root "$SHOTS/$1.png" 2>/dev/null || true
}

# One program run on a catalogue of TITLES; writes LABEL's marks and frames.
run() {
  local label="$1" count="$2"
  local home="$work/home-$label"
  mkdir -p "$home/appdata" "$home/runtime" && chmod 700 "$home/runtime"
  marks="$work/marks-$label"
  : >"$marks"

  "$peers" --titles "$count" --categories "$categories" --no-media --data "$home/peers" \
    >"$work/peers-$label.out" 2>&1 &
  local peers_pid=$!
  pids+=("$peers_pid")
  local port=""
  for _ in $(seq 600); do
    port="$(sed -n 's/^port //p' "$work/peers-$label.out")"
    [ -n "$port" ] && break
    sleep 0.2
  done
  [ -n "$port" ] || { echo "ui_scroll_bench: the stand-in panel did not start" >&2; exit 1; }

  HOME="$home" APPDATA="$home/appdata" XDG_RUNTIME_DIR="$home/runtime" \
    XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb \
    "$app" --backend-url "http://127.0.0.1:$port/v1" --frame-log "$work/frames-$label" \
    >"$work/app-$label.out" 2>&1 &
  local app_pid=$!
  pids+=("$app_pid")

  local window
  window="$(xdotool search --sync --onlyvisible --name "Velmora TV" | head -1)"
  xdotool windowsize "$window" 1920 1080 windowmove "$window" 0 0 windowfocus "$window"
  xdotool mousemove 1919 1079 # out of the way of the cards
  sleep 4
  xdotool type --delay 80 demo
  tap Tab
  xdotool type --delay 80 demo
  tap Return
  sleep 15             # sign-in and the channel list
  tap Left Down Return # the sidebar's Movies
  sleep 20             # the categories, the first rows and, in the background, the index
  local settled; settled="$(grep VmRSS "/proc/$app_pid/status" | awk '{print $2}')"

  # 400 rows at 25 repeats a second: 17 s to the end.
  hold home-down Down 22
  shot "$label-home-end"
  hold home-up Up 22
  # Along the first row to "See all →", which opens the grid of the biggest category.
  xdotool key --delay 90 $(printf 'Right %.0s' $(seq 40))
  sleep 0.5
  tap Return
  sleep 8
  hold grid-down Down 36
  shot "$label-grid-end"
  hold grid-up Up 36

  # Search: back to the sidebar, up to Search, a common three-letter query
  # (1,000 hits), and its grid end to end. The index was built in the
  # background when Movies opened.
  tap Escape Escape Up Up Return
  sleep 2
  xdotool type --delay 150 the
  sleep 3
  shot "$label-search"
  tap Down
  hold search-down Down 12
  shot "$label-search-end"
  hold search-up Up 12

  if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "ui_scroll_bench: velmora-tv stopped during the $label run; its output:" >&2
    tail -20 "$work/app-$label.out" >&2
    exit 1
  fi
  local peak; peak="$(grep VmHWM "/proc/$app_pid/status" | awk '{print $2}')"
  echo "$label $count $settled $peak" >>"$work/memory"
  kill "$app_pid" "$peers_pid"
  wait "$app_pid" "$peers_pid" 2>/dev/null || true
}

# Frames in each held span (the repeat delay and the time after the span's
# last frame left out): how many, how many over 33 ms, the longest gap.
analyse() {
  local label="$1"
  awk -v label="$label" '
    FNR == NR { from[$1] = $2 + 800000000; to[$1] = $3; order[++n] = $1; next }
    { t[++m] = $1 }
    END {
      for (i = 1; i <= n; ++i) {
        span = order[i]; frames = 0; slow = 0; worst = 0; prev = 0
        for (j = 1; j <= m; ++j) {
          if (t[j] < from[span] || t[j] > to[span]) continue
          if (prev) { gap = (t[j] - prev) / 1e6; ++frames; if (gap > 33) ++slow; if (gap > worst) worst = gap }
          prev = t[j]
        }
        printf "%s %s %d %d %.0f\n", label, span, frames, slow, worst
      }
    }' "$work/marks-$label" "$work/frames-$label"
}

run baseline "$baseline"
run large "$titles"
{ analyse baseline; analyse large; } >"$work/spans"

echo "Frames while scrolling by key repeat (gaps over 33 ms / frames):"
printf '%-10s %-10s %8s %8s %10s\n' catalogue span frames ">33ms" "worst ms"
while read -r label span frames slow worst; do
  printf '%-10s %-10s %8d %8d %10s\n' "$label" "$span" "$frames" "$slow" "$worst"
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

#!/usr/bin/env bash
# Signing in with a large playlist, as a user meets it, in the program's real
# window under a virtual display: from OK on the sign-in form until live TV's
# rows are drawn, for a generated m3u_plus playlist of ENTRIES entries (about
# 60 MB at 200,000) served over loopback (download, parse, catalogue and the
# first category included), with the longest gap between frames on the way.
# The baseline is the same road on the stand-in panel's own account (56
# channels), measured in the same run.
#
# usage: bench/playlist_sign_in_bench.sh BUILD_DIR [ENTRIES]
#   BUILD_DIR holds src/velmora-tv, tools/peers/velmora-peers and
#   bench/m3u_bench (a Release tree with benchmarks). Needs Xvfb, xdotool.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: playlist_sign_in_bench.sh BUILD_DIR [ENTRIES]}" && pwd)"
entries="${2:-200000}"
work="$(mktemp -d)"
# shellcheck source=bench/window_bench.sh
. "$here/window_bench.sh"
trap bench_cleanup EXIT
bench_need Xvfb xdotool "$build/src/velmora-tv" "$build/tools/peers/velmora-peers" \
  "$build/bench/m3u_bench"
bench_start_display

ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", (b - a) / 1e6 }'; }

"$build/bench/m3u_bench" --entries "$entries" --write "$work/list.m3u"
list_mb="$(($(stat -c %s "$work/list.m3u") / 1048576))"
bench_start_peers --guide-days 0 --playlist-file "$work/list.m3u"

# The road: OK on the form, then the first frame after live TV's rows.
road() {
  local frames="$1" signed="$2" mark frame
  mark="$(bench_wait_mark "$frames" live-rows 60)"
  [ -n "$mark" ] || { echo "playlist_sign_in_bench: live TV did not show" >&2; exit 1; }
  frame="$(bench_frame_after "$frames" "$mark")"
  read -r _ _ gap <<<"$(bench_frames_between "$frames" "$signed" "$frame")"
  echo "$(ms "$signed" "$frame") $gap"
}

# Baseline: the panel's account.
frames="$work/frames-panel"
bench_start_app "$work/home-panel" "$frames"
signed="$(bench_sign_in)"
read -r panel_ms panel_gap <<<"$(road "$frames" "$signed")"
kill "$app_pid"

# The playlist: up to the server list, its last entry "Playlist (M3U)…", the
# address typed, OK in the guide field signs in.
frames="$work/frames-playlist"
bench_start_app "$work/home-playlist" "$frames"
sleep 1
xdotool key Up
sleep 0.3
xdotool key Return
sleep 0.5
for _ in 1 2 3 4 5 6 7 8; do xdotool key Down; sleep 0.1; done
xdotool key Return
sleep 0.5
xdotool key Down
xdotool type --delay 30 "http://127.0.0.1:$port/playlist/file.m3u"
xdotool key Return
sleep 0.5
signed="$(bench_now)"
xdotool key Return
read -r list_ms list_gap <<<"$(road "$frames" "$signed")"
bench_shot playlist-live
rss="$(bench_rss_kb "$app_pid")"
kill "$app_pid"

echo "Playlist: $entries entries, $list_mb MiB"
echo "sign-in OK -> live TV rows drawn: ${list_ms} ms (goal <= 2000), longest frame gap ${list_gap} ms; resident memory after: $((rss / 1024)) MiB"
echo "baseline, the panel's account of 56 channels: ${panel_ms} ms, longest frame gap ${panel_gap} ms"
awk -v a="$list_ms" -v b="$panel_ms" 'BEGIN { printf "ratio to the baseline: %.2f\n", (b > 0 ? a / b : 0) }'

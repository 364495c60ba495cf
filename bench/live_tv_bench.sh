#!/usr/bin/env bash
# Live TV at a large provider's scale, as a remote user meets it, in the
# program's real window under a virtual display:
#
#  1. sign-in to guide: from OK on the sign-in form until the rows in view
#     are drawn with the XMLTV guide's programmes, for 1,600 and for 5,000
#     channels and a week's guide served gzip-compressed over loopback
#     (download, gunzip, parse and hand-over to the rows included), with the
#     longest gap between frames on the way (ROAD_ONLY=1: this alone), as
#     every start after the first meets it, and on the first start on a
#     machine (when the GL shaders are compiled and cached);
#  2. Down held with the X server's own auto-repeat at 30 a second through
#     2,000 rows of a 10,000-channel category (a panel with no XMLTV guide,
#     so the rows ask the panel per channel as they come into view): the
#     frames over 33 ms and the longest, from the window's own frame times;
#     the same hold in a category of about 1,700 channels is the baseline;
#  3. switching to another category and back: key press to rows drawn;
#  4. resident memory after the road, beside the guide rows kept, and beside
#     the same road on a panel of 56 channels without a guide (the baseline).
#
# The frames of (2) are also measured with the window at a quarter of its
# area, which tells the cost of drawing from the cost of the work behind it.
#
# usage: bench/live_tv_bench.sh BUILD_DIR
#   BUILD_DIR holds src/velmora-tv and tools/peers/velmora-peers (a Release
#   tree). Needs Xvfb, xdotool and curl; SHOTS=DIR keeps screenshots.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: live_tv_bench.sh BUILD_DIR}" && pwd)"
work="$(mktemp -d)"
# shellcheck source=bench/window_bench.sh
. "$here/window_bench.sh"
trap bench_cleanup EXIT
bench_need Xvfb xdotool curl "$build/src/velmora-tv" "$build/tools/peers/velmora-peers"
# The repeat of a remote's held key: 30 a second after 250 ms.
bench_start_display -ardelay 250 -arinterval 33

ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", (b - a) / 1e6 }'; }

# Holds KEY for SECONDS; prints the span's frames (after the repeat delay).
hold() {
  local frames="$1" key="$2" seconds="$3" start end
  start="$(bench_now)"
  xdotool keydown "$key"
  sleep "$seconds"
  xdotool keyup "$key"
  end="$(bench_now)"
  sleep 1
  bench_frames_between "$frames" "$((start + 300000000))" "$end"
}

# Presses KEY in the category list; prints the ms until the rows of the
# category it selects are drawn (its COUNT-th "live-rows" mark).
switch() {
  local frames="$1" key="$2" count="$3" pressed mark
  pressed="$(bench_now)"
  xdotool key "$key"
  mark="$(bench_wait_mark "$frames" live-rows 30 "$count")"
  [ -n "$mark" ] || { echo "timeout"; return; }
  sleep 0.5
  ms "$pressed" "$(bench_frame_after "$frames" "$mark")"
}

# --- 1, the first start on a machine: no GL shader compiled yet -----------------
# Mesa's software rasterizer compiles each shader the first time it draws
# with it and keeps it in the cache folder; this road pays for that once.
export BENCH_SHADERS="$work/shaders"
mkdir -p "$BENCH_SHADERS"
bench_start_peers --channels 1600 --guide-days 7
curl -s "http://127.0.0.1:$port/guide/epg.xml.gz" >/dev/null # built before sign-in
frames="$work/frames-cold"
bench_start_app "$work/home-cold" "$frames"
signed="$(bench_sign_in)"
guide_mark="$(bench_wait_mark "$frames" guide-rows 120)"
[ -n "$guide_mark" ] || { echo "live_tv_bench: the guide rows were not filled (first start)" >&2; exit 1; }
guide_frame="$(bench_frame_after "$frames" "$guide_mark")"
to_guide_cold="$(ms "$signed" "$guide_frame")"
read -r _ _ road_gap_cold <<<"$(bench_frames_between "$frames" "$signed" "$guide_frame")"
kill "$app_pid" "$peers_pid"

# --- 1 and 4: a week's guide for 1,600 channels, as every later start -----------
bench_start_peers --channels 1600 --guide-days 7
guide_bytes="$(curl -s "http://127.0.0.1:$port/guide/epg.xml" | wc -c)"
gzip_bytes="$(curl -s "http://127.0.0.1:$port/guide/epg.xml.gz" | wc -c)" # built before sign-in
frames="$work/frames-guide"
bench_start_app "$work/home-guide" "$frames"
signed="$(bench_sign_in)"
rows_mark="$(bench_wait_mark "$frames" live-rows 60)"
guide_mark="$(bench_wait_mark "$frames" guide-rows 120)"
[ -n "$rows_mark" ] && [ -n "$guide_mark" ] || {
  echo "live_tv_bench: the guide rows were not filled; the program said:" >&2
  tail -20 "$work/home-guide/app.out" >&2
  exit 1
}
to_rows="$(ms "$signed" "$(bench_frame_after "$frames" "$rows_mark")")"
guide_frame="$(bench_frame_after "$frames" "$guide_mark")"
to_guide="$(ms "$signed" "$guide_frame")"
read -r _ _ road_gap <<<"$(bench_frames_between "$frames" "$signed" "$guide_frame")"
kept="$(awk '$1 == "#" && $2 == "guide-kept-bytes" { print $4; exit }' "$frames")"
sleep 2
bench_shot live-guide
xdotool key Right
guide_hold="$(hold "$frames" Down 20)"
xdotool key Escape
sleep 1
rss_guide="$(bench_rss_kb "$app_pid")"
anon_guide="$(bench_anon_kb "$app_pid")"
kill "$app_pid" "$peers_pid"

# --- 1 at 5,000 channels: the same road with a week's guide for them all ----------
bench_start_peers --channels 5000 --guide-days 7
curl -s "http://127.0.0.1:$port/guide/epg.xml.gz" >/dev/null # built before sign-in
frames="$work/frames-guide-5000"
bench_start_app "$work/home-guide-5000" "$frames"
signed="$(bench_sign_in)"
rows_mark="$(bench_wait_mark "$frames" live-rows 60)"
guide_mark="$(bench_wait_mark "$frames" guide-rows 180)"
[ -n "$rows_mark" ] && [ -n "$guide_mark" ] || {
  echo "live_tv_bench: the guide rows were not filled at 5,000 channels" >&2
  exit 1
}
to_rows_5000="$(ms "$signed" "$(bench_frame_after "$frames" "$rows_mark")")"
guide_frame="$(bench_frame_after "$frames" "$guide_mark")"
to_guide_5000="$(ms "$signed" "$guide_frame")"
read -r _ _ road_gap_5000 <<<"$(bench_frames_between "$frames" "$signed" "$guide_frame")"
kill "$app_pid" "$peers_pid"
if [ -n "${ROAD_ONLY:-}" ]; then
  echo "1. sign-in OK -> rows in view drawn from the guide: 1,600 channels ${to_guide} ms (rows ${to_rows} ms, longest frame gap ${road_gap} ms); 5,000 channels ${to_guide_5000} ms (rows ${to_rows_5000} ms, longest frame gap ${road_gap_5000} ms)"
  echo "   the first start on the machine, 1,600 channels: ${to_guide_cold} ms, longest frame gap ${road_gap_cold} ms"
  exit 0
fi

# --- 4, baseline: the usual 56 channels, no guide ---------------------------------
bench_start_peers --guide-days 0
frames="$work/frames-baseline"
bench_start_app "$work/home-baseline" "$frames"
bench_sign_in >/dev/null
bench_wait_mark "$frames" live-rows 60 >/dev/null
sleep 2
xdotool key Right
hold "$frames" Down 20 >/dev/null
xdotool key Escape
sleep 1
rss_base="$(bench_rss_kb "$app_pid")"
anon_base="$(bench_anon_kb "$app_pid")"
kill "$app_pid" "$peers_pid"

# --- 2, 3 and 4: 20,000 channels, 10,000 in the first category, no guide ------
bench_start_peers --channels 20000 --guide-days 0
frames="$work/frames-big"
bench_start_app "$work/home-big" "$frames"
bench_sign_in >/dev/null
bench_wait_mark "$frames" live-rows 60 >/dev/null
shown="$(awk '$1 == "#" && $2 == "live-rows" { print $4; exit }' "$frames")"
sleep 3
bench_shot live-big
xdotool key Right
big_hold="$(hold "$frames" Down 67)" # 2,000 rows at 30 a second
bench_shot live-big-row-2000
xdotool key Escape
sleep 1
to_small="$(switch "$frames" Down 2)"
back_big="$(switch "$frames" Up 3)"
again_small="$(switch "$frames" Down 4)"
xdotool key Right
small_hold="$(hold "$frames" Down 20)"
bench_shot live-small
rss_big="$(bench_rss_kb "$app_pid")"
anon_big="$(bench_anon_kb "$app_pid")"
xdotool windowsize "$(xdotool search --onlyvisible --name "Velmora TV" | head -1)" 960 540
sleep 2
quarter_hold="$(hold "$frames" Down 20)"

echo "Guide: $((guide_bytes / 1048576)) MiB plain, $((gzip_bytes / 1048576)) MiB gzip, 1,600 channels x 8 days"
echo "1. sign-in OK -> live TV rows drawn: ${to_rows} ms; -> rows in view drawn from the guide: ${to_guide} ms (goal <= 1000), longest frame gap on the way ${road_gap} ms (goal <= 100)"
echo "   at 5,000 channels: rows ${to_rows_5000} ms; from the guide ${to_guide_5000} ms (goal <= 2000), longest frame gap ${road_gap_5000} ms (goal <= 100)"
echo "   the first start on the machine (no GL shader compiled yet), 1,600 channels: ${to_guide_cold} ms, longest frame gap ${road_gap_cold} ms"
read -r frames_big slow_big worst_big <<<"$big_hold"
read -r frames_small slow_small worst_small <<<"$small_hold"
read -r frames_guide slow_guide worst_guide <<<"$guide_hold"
read -r frames_quarter slow_quarter worst_quarter <<<"$quarter_hold"
echo "2. Down held through the $shown-channel category, 67 s: $frames_big frames, $slow_big over 33 ms, longest ${worst_big} ms"
echo "   baseline, the same hold for 20 s in a category of about 1,700: $frames_small frames, $slow_small over 33 ms, longest ${worst_small} ms"
echo "   with the XMLTV guide, 20 s in the 800-channel category: $frames_guide frames, $slow_guide over 33 ms, longest ${worst_guide} ms"
echo "   the window at 960x540, 20 s in the same category: $frames_quarter frames, $slow_quarter over 33 ms, longest ${worst_quarter} ms"
awk -v b="$slow_big" -v fb="$frames_big" -v s="$slow_small" -v fs="$frames_small" 'BEGIN {
  sb = fb ? b / fb : 0; ss = fs ? s / fs : 0
  printf "   share over 33 ms: %.3f against %.3f, ratio %.2f\n", sb, ss, (ss > 0 ? sb / ss : 0) }'
echo "3. category switch, key to rows drawn: to the small one ${to_small} ms, back to the big one ${back_big} ms, to the small one again ${again_small} ms (goal <= 300)"
awk -v rss="$rss_guide" -v anon="$anon_guide" -v kept="$kept" -v rb="$rss_base" -v ab="$anon_base" \
  -v rbig="$rss_big" -v abig="$anon_big" 'BEGIN {
  mib = 1024; k = kept / 1048576
  printf "4. after the road with the guide: RSS %.0f MiB, anonymous (not mapped from disk) %.0f MiB; guide rows kept %.0f MiB\n", rss / mib, anon / mib, k
  printf "   baseline, 56 channels and no guide: RSS %.0f MiB, anonymous %.0f MiB\n", rb / mib, ab / mib
  printf "   20,000 channels and no guide, after its road: RSS %.0f MiB, anonymous %.0f MiB\n", rbig / mib, abig / mib
  printf "   anonymous over the kept rows: %.0f MiB (goal <= 150); growth over the baseline: %.0f MiB with the guide (%.0f MiB beyond its rows), %.0f MiB with 20,000 channels\n",
    anon / mib - k, (anon - ab) / mib, (anon - ab) / mib - k, (abig - ab) / mib }'

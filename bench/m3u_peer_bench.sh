#!/usr/bin/env bash
# The playlist reader beside a peer: the npm package @iptv/playlist (which
# calls itself "extremely fast") parses the same generated m3u_plus playlist
# with Node.js, then m3u_bench reports our parse against it, against a bare
# memchr line scan, and our memory. The package is installed into a scratch
# folder for the run, never into the tree.
#
# usage: bench/m3u_peer_bench.sh BUILD_DIR [ENTRIES]
#   BUILD_DIR holds bench/m3u_bench (a Release tree with benchmarks). Needs
#   Node.js and npm, and the npm registry.
set -euo pipefail

build="$(cd "${1:?usage: m3u_peer_bench.sh BUILD_DIR [ENTRIES]}" && pwd)"
entries="${2:-200000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$build/bench/m3u_bench" --entries "$entries" --write "$work/list.m3u"
(cd "$work" && npm init -y >/dev/null && npm install --no-audit --no-fund @iptv/playlist@1.2.1 >/dev/null)
cat >"$work/time.mjs" <<'JS'
import { readFileSync } from 'node:fs';
import { parseM3U } from '@iptv/playlist';
const text = readFileSync(process.argv[2], 'utf8');
const times = [];
for (let i = 0; i < 5; ++i) {
  const start = process.hrtime.bigint();
  parseM3U(text);
  times.push(Number(process.hrtime.bigint() - start) / 1e6);
}
times.sort((a, b) => a - b);
console.log(times[2].toFixed(0)); // the median, from memory as ours is
JS
peer_ms="$(cd "$work" && node time.mjs "$work/list.m3u")"
"$build/bench/m3u_bench" --entries "$entries" --peer-ms "$peer_ms"

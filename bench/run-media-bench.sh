#!/bin/sh
# The app's picture paths beside the bare libraries, pictures served from
# 127.0.0.1:
#   - a long press on a 3000 x 3000 code picture, from the press's address to
#     the menu's answer on the main queue (goal: at most 1.3 times libcurl +
#     gdk-pixbuf + zxing-cpp alone), and no main-loop timer late by more
#     than 20 ms meanwhile;
#   - 30 photo-browser pages whose pictures are in the disk cache (goal: at
#     most 1.5 times gdk-pixbuf decoding the 30 files). Shown beside, not
#     judged: the main loop's lateness on the idle loop for as long as the
#     presses ran, and the bare decodes with every picture kept decoded, as
#     the image loader's memory cache keeps them.
# Usage: run-media-bench.sh BUILD_DIR (a build with -DQVB_BUILD_BENCH=ON).
# Exits 1 when a goal is missed.
set -eu

build=$(cd "${1:?usage: run-media-bench.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/bench-lib.sh"
pairs=${BENCH_PAIRS:-7}
runs=${BENCH_MEDIA_RUNS:-3}
port=${BENCH_MEDIA_PORT:-18785}
site=$build/bench/media-site

# The pictures: the big code, and 30 photo-sized ones.
rm -rf "$site"
mkdir -p "$site/photos"
qr=$build/tools/qvb-qr/qvb-qr
"$qr" "https://127.0.0.1/a-long-pressed-code" "$site/code.png" 3000 3000
for i in $(seq 30); do "$qr" "photo $i" "$site/photos/$i.png" 1200 1200; done

serve_site "$site" "$port"

value() { sed -n "s/^$1 \([0-9.]*\)$/\1/p"; }

work=$build/bench/media
mkdir -p "$work"
: >"$work/press-app"; : >"$work/press-bare"; : >"$work/stall"; : >"$work/ph-app"; : >"$work/ph-bare"
: >"$work/idle"; : >"$work/ph-keep"
echo "long press on a 3000 x 3000 code picture, then 30 disk-cached photo pages: $pairs runs each"
for i in $(seq "$pairs"); do
  a=$("$build/bench/qvb-bench-media" press "$origin/code.png" "$runs") || { echo "$a"; exit 1; }
  b=$("$build/bench/bare_media" press "$origin/code.png" "$runs") || { echo "$b"; exit 1; }
  pa=$("$build/bench/qvb-bench-media" photos "$origin/photos/" 30 "$runs") || { echo "$pa"; exit 1; }
  pb=$("$build/bench/bare_media" photos "$site/photos" 30 "$runs") || { echo "$pb"; exit 1; }
  pk=$("$build/bench/bare_media" photos "$site/photos" 30 "$runs" keep) || { echo "$pk"; exit 1; }
  echo "  run $i: press app $(echo "$a" | value median) s (stall $(echo "$a" | value stall) s," \
    "idle $(echo "$a" | value idle-stall) s), bare $(echo "$b" | value median) s;" \
    "photos app $(echo "$pa" | value median) s, bare $(echo "$pb" | value median) s, bare kept $(echo "$pk" | value median) s"
  echo "$a" | value idle-stall >>"$work/idle"
  echo "$pk" | value median >>"$work/ph-keep"
  echo "$a" | value median >>"$work/press-app"
  echo "$a" | value stall >>"$work/stall"
  echo "$b" | value median >>"$work/press-bare"
  echo "$pa" | value median >>"$work/ph-app"
  echo "$pb" | value median >>"$work/ph-bare"
done

awk -v pa="$(middle <"$work/press-app")" -v pb="$(middle <"$work/press-bare")" \
  -v st="$(sort -n "$work/stall" | tail -n 1)" \
  -v idle="$(sort -n "$work/idle" | tail -n 1)" \
  -v ha="$(middle <"$work/ph-app")" -v hb="$(middle <"$work/ph-bare")" -v hk="$(middle <"$work/ph-keep")" 'BEGIN {
  status = 0
  if (pa <= 0 || pb <= 0) { print "long press: no figure"; status = 1 }
  else {
    r = pa / pb
    printf "long press to menu (median): app %.3f s, bare libraries %.3f s, ratio %.2f (goal: at most 1.3): %s\n",
           pa, pb, r, (r <= 1.3 ? "ok" : "above the goal")
    if (r > 1.3) status = 1
    printf "main-loop stall during the presses (worst): %.1f ms (goal: at most 20 ms): %s; idle loop: %.1f ms\n",
           st * 1000, (st <= 0.02 ? "ok" : "above the goal"), idle * 1000
    if (st > 0.02) status = 1
  }
  if (ha <= 0 || hb <= 0) { print "photo pages: no figure"; status = 1 }
  else {
    r = ha / hb
    printf "30 disk-cached photo pages (median): app %.3f s, bare decodes %.3f s, ratio %.2f (goal: at most 1.5): %s\n",
           ha, hb, r, (r <= 1.5 ? "ok" : "above the goal")
    if (r > 1.5) status = 1
    printf "  bare decodes keeping every picture decoded: %.3f s (app / that %.2f)\n", hk, (hk > 0 ? ha / hk : 0)
  }
  exit status
}'

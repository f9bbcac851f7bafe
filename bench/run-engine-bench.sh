#!/bin/sh
# The app beside the bare engine, on the same pages served from 127.0.0.1:
#   - bridge round trips per second (goal: at least 0.9 of the bare engine);
#   (process start to the first finished load of the demo page is
#   run-startup-bench.sh's, quiet and loaded);
#   - the same for a page of 100 images and 20 scripts with the app's local
#     resources on, so every request passes the app's interception check
#     (goal: at most 1.25 times the bare engine).
# Usage: run-engine-bench.sh BUILD_DIR (a build with -DQVB_BUILD_BENCH=ON).
# Needs a display: `make bench` runs it under xvfb-run when there is none.
# Exits 1 when a goal is missed.
set -eu

build=$(cd "${1:?usage: run-engine-bench.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/bench-lib.sh"
rounds=${BENCH_ROUNDS:-5000}
runs=${BENCH_RUNS:-7}
pairs=${BENCH_PAIRS:-7}
port=${BENCH_PORT:-18765}
work=$build/bench/engine
site=$build/bench/site

# The site on the first free port from $port.
serve_site "$site" "$port"

# The demo bundle with its main address on this port.
rm -rf "$work/bundle"
mkdir -p "$work/bundle"
cp -R "$build/examples/demo/." "$work/bundle/"
"$build/tools/qvb-bundle/qvb-bundle" decrypt "$build/examples/demo/Setting.txt" |
  sed "s#http://127.0.0.1:8765/#$origin/#g" >"$work/Setting.plist"
"$build/tools/qvb-bundle/qvb-bundle" encrypt "$work/Setting.plist" -o "$work/bundle/Setting.txt"

# A heavy page beside the site: 100 images and 20 scripts, each its own file.
mkdir -p "$site/heavy"
png=$(ls "$build"/examples/demo/LocalResource/*.png | head -n 1)
{
  echo '<!DOCTYPE html><html><head><meta charset="utf-8"><title>heavy</title></head><body>'
  for i in $(seq 100); do
    cp "$png" "$site/heavy/img$i.png"
    echo "<img src=\"img$i.png\">"
  done
  for i in $(seq 20); do
    echo "var v$i = $i;" >"$site/heavy/s$i.js"
    echo "<script src=\"s$i.js\"></script>"
  done
  echo '</body></html>'
} >"$site/heavy/index.html"
rm -rf "$work/heavy-bundle"
cp -R "$work/bundle" "$work/heavy-bundle"
sed "s#$origin/index.html#$origin/heavy/index.html#" "$work/Setting.plist" >"$work/heavy.plist"
"$build/tools/qvb-bundle/qvb-bundle" encrypt "$work/heavy.plist" -o "$work/heavy-bundle/Setting.txt"

# The figure after "per second" or "median" in a program's output.
rate() { sed -n 's/.*: \([0-9.]*\) per second$/\1/p' | tail -n 1; }

# The app and the bare engine take turns, so the machine's other work falls
# on both alike, and each is read as the median of its runs: one run in a
# quiet or a busy moment does not decide.
echo "bridge round trips: $rounds each run, $pairs runs each, $origin/bench.html"
: >"$work/rt-app"; : >"$work/rt-bare"
for i in $(seq "$pairs"); do
  b=$("$build/bench/bare_engine" roundtrip "$rounds" "$origin/bench.html" | rate)
  o=$("$build/bench/qvb-bench-bridge" "$rounds" "$origin/bench.html" 2>/dev/null | rate)
  echo "  run $i: app $o/s, bare engine $b/s"
  echo "${o:-0}" >>"$work/rt-app"
  echo "${b:-0}" >>"$work/rt-bare"
done
ours=$(middle <"$work/rt-app")
bare=$(middle <"$work/rt-bare")

echo "a page of 100 images and 20 scripts, local resources on: $runs runs each, $origin/heavy/index.html"
startup_turns "$origin/heavy/index.html" "$work/hv-app" "$work/hv-bare" -- \
  "$build/app/qvb-app" --bundle "$work/heavy-bundle" --data "$work/heavy-data" --trace --engine webkit
ours_heavy=$(middle <"$work/hv-app")
bare_heavy=$(middle <"$work/hv-bare")

awk -v o="$ours" -v b="$bare" -v oh="$ours_heavy" -v bh="$bare_heavy" 'BEGIN {
  status = 0
  if (o <= 0 || b <= 0) { print "bridge round trips: no figure"; status = 1 }
  else {
    r = o / b
    printf "bridge round trips per second (medians): app %.0f, bare engine %.0f, ratio %.2f (goal: at least 0.9): %s\n",
           o, b, r, (r >= 0.9 ? "ok" : "below the goal")
    if (r < 0.9) status = 1
  }
  if (oh <= 0 || bh <= 0) { print "heavy page: no figure"; status = 1 }
  else {
    r = oh / bh
    printf "heavy page to its load (median): app %.3f s, bare engine %.3f s, ratio %.2f (goal: at most 1.25): %s\n",
           oh, bh, r, (r <= 1.25 ? "ok" : "above the goal")
    if (r > 1.25) status = 1
  }
  exit status
}'

#!/bin/sh
# The app beside the bare engine, on the same pages served from 127.0.0.1:
#   - bridge round trips per second (goal: at least 0.9 of the bare engine);
#   - process start to the first finished load of the demo page (goal: at
#     most 1.1 times the bare engine).
# Usage: run-engine-bench.sh BUILD_DIR (a build with -DQVB_BUILD_BENCH=ON).
# Needs a display: `make bench` runs it under xvfb-run when there is none.
# Exits 1 when a goal is missed.
set -eu

build=$(cd "${1:?usage: run-engine-bench.sh BUILD_DIR}" && pwd)
rounds=${BENCH_ROUNDS:-5000}
runs=${BENCH_RUNS:-5}
port=${BENCH_PORT:-18765}
work=$build/bench/engine
site=$build/bench/site

# The site on the first free port from $port.
server=""
trap '[ -z "$server" ] || kill "$server" 2>/dev/null' EXIT
for try in 0 1 2 3 4 5 6 7 8 9; do
  "$build/tools/qvb-serve/qvb-serve" "$site" $((port + try)) >/dev/null 2>&1 &
  server=$!
  sleep 0.3
  if kill -0 "$server" 2>/dev/null; then port=$((port + try)); break; fi
  wait "$server" 2>/dev/null || true
  server=""
done
[ -n "$server" ] || { echo "run-engine-bench: no free port from $port" >&2; exit 2; }
origin=http://127.0.0.1:$port

# The demo bundle with its main address on this port.
rm -rf "$work/bundle"
mkdir -p "$work/bundle"
cp -R "$build/examples/demo/." "$work/bundle/"
"$build/tools/qvb-bundle/qvb-bundle" decrypt "$build/examples/demo/Setting.txt" |
  sed "s#http://127.0.0.1:8765/#$origin/#g" >"$work/Setting.plist"
"$build/tools/qvb-bundle/qvb-bundle" encrypt "$work/Setting.plist" -o "$work/bundle/Setting.txt"

# The figure after "per second" or "median" in a program's output.
rate() { sed -n 's/.*: \([0-9.]*\) per second$/\1/p' | tail -n 1; }
median() { sed -n 's/^median \([0-9.]*\)$/\1/p'; }
best() { awk -v a="$1" -v b="$2" -v hi="$3" 'BEGIN { print (hi ? (a > b ? a : b) : (a < b ? a : b)) }'; }

echo "bridge round trips: $rounds each run, $origin/bench.html"
ours=0 bare=0
for i in 1 2 3; do
  b=$("$build/bench/bare_engine" roundtrip "$rounds" "$origin/bench.html" | rate)
  o=$("$build/bench/qvb-bench-bridge" "$rounds" "$origin/bench.html" 2>/dev/null | rate)
  echo "  run $i: app $o/s, bare engine $b/s"
  ours=$(best "$ours" "${o:-0}" 1)
  bare=$(best "$bare" "${b:-0}" 1)
done

echo "start-up to the first finished load: $runs runs each, $origin/index.html"
app_out=$("$build/bench/qvb-bench-startup" "$runs" -- "$build/app/qvb-app" --bundle "$work/bundle" \
  --data "$work/data" --trace --engine webkit) || { echo "$app_out"; exit 1; }
bare_out=$("$build/bench/qvb-bench-startup" "$runs" -- "$build/bench/bare_engine" firstload "$origin/index.html") ||
  { echo "$bare_out"; exit 1; }
ours_start=$(echo "$app_out" | median)
bare_start=$(echo "$bare_out" | median)
echo "  app:         $(echo "$app_out" | grep '^run' | sed 's/^run [0-9]*: //' | tr '\n' ' ')"
echo "  bare engine: $(echo "$bare_out" | grep '^run' | sed 's/^run [0-9]*: //' | tr '\n' ' ')"

awk -v o="$ours" -v b="$bare" -v os="$ours_start" -v bs="$bare_start" 'BEGIN {
  status = 0
  if (o <= 0 || b <= 0) { print "bridge round trips: no figure"; status = 1 }
  else {
    r = o / b
    printf "bridge round trips per second: app %.0f, bare engine %.0f, ratio %.2f (goal: at least 0.9): %s\n",
           o, b, r, (r >= 0.9 ? "ok" : "below the goal")
    if (r < 0.9) status = 1
  }
  if (os <= 0 || bs <= 0) { print "start-up: no figure"; status = 1 }
  else {
    r = os / bs
    printf "start to first load (median): app %.3f s, bare engine %.3f s, ratio %.2f (goal: at most 1.1): %s\n",
           os, bs, r, (r <= 1.1 ? "ok" : "above the goal")
    if (r > 1.1) status = 1
  }
  exit status
}'

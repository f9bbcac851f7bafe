#!/bin/sh
# Start-up beside the bare engine, the two taking turns in the same run:
#   - the demo bundle, from process start to the first finished load of its
#     main page, on a quiet machine (goal: at most 1.05 times the bare
#     engine) and on one loaded with a busy loop a processor, started and
#     stopped here (goal: at most 1.1; printed, as a shared machine's load is
#     not the app's);
#   - as a customer's users see it: qvb-app on the demo bundle with its
#     launch image ("isRemoveLaunchImg"), the version check
#     ("CheckVersionURL") and the promotion request ("98") answered by a
#     local server, to the first finished load of its main page. The launch
#     image stays its own time beside the load, so it is not counted. Goal: at
#     most 1.5 times the bare engine.
# Usage: run-startup-bench.sh BUILD_DIR (a build with -DQVB_BUILD_BENCH=ON).
# Needs a display: `make bench` runs it under xvfb-run when there is none.
# Exits 1 when a goal on a quiet machine is missed.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run-startup-bench.sh BUILD_DIR}" && pwd)
. "$here/bench-lib.sh"
runs=${BENCH_RUNS:-15}
port=${BENCH_STARTUP_PORT:-18785}
work=$build/bench/startup
site=$work/site

# The demo site with the platform's replies: the version check offers this
# very build (nothing to show), the "98" reply is the demo's own.
rm -rf "$work"
mkdir -p "$work"
cp -R "$build/bench/site" "$site"
mkdir -p "$site/public/app"
echo '{"code": "200", "msg": "", "inject": {}, "datas": {"v_no": 1, "path": "", "title": ""}}' \
  >"$site/public/app/version.json"
serve_site "$site" "$port"

# The demo bundle with its main address on this port; the same with the
# launch image and the two requests on.
mkdir -p "$work/plain-bundle"
cp -R "$build/examples/demo/." "$work/plain-bundle/"
"$build/tools/qvb-bundle/qvb-bundle" decrypt "$build/examples/demo/Setting.txt" |
  sed "s#http://127.0.0.1:8765/#$origin/#g" >"$work/plain.plist"
"$build/tools/qvb-bundle/qvb-bundle" encrypt "$work/plain.plist" -o "$work/plain-bundle/Setting.txt"
mkdir -p "$work/bundle"
cp -R "$build/examples/demo/." "$work/bundle/"
cp "$here/launch.png" "$work/bundle/MyNewlauchImg.png"
"$build/tools/qvb-bundle/qvb-bundle" decrypt "$build/examples/demo/Setting.txt" |
  sed -e "s#http://127.0.0.1:8765/#$origin/#g" \
    -e "0,/<dict>/s##<dict>\\
	<key>isRemoveLaunchImg</key><string>1</string>\\
	<key>startPageTime</key><string>3</string>\\
	<key>CheckVersionURL</key><string>$origin/public/app/version</string>#" >"$work/Setting.plist"
"$build/tools/qvb-bundle/qvb-bundle" encrypt "$work/Setting.plist" -o "$work/bundle/Setting.txt"

# The plain start, quiet and loaded.
plain() {
  startup_turns "$origin/index.html" "$work/$1-app" "$work/$1-bare" -- \
    "$build/app/qvb-app" --bundle "$work/plain-bundle" --data "$work/plain-data" --trace --engine webkit
}
echo "start-up to the first finished load, quiet: $runs runs each, $origin/index.html"
plain quiet
echo "start-up to the first finished load, loaded with $(nproc) busy loops: $runs runs each"
load_machine
plain loaded
unload_machine
status=0
for kind in quiet loaded; do
  o=$(middle <"$work/$kind-app")
  b=$(middle <"$work/$kind-bare")
  goal=1.05
  [ "$kind" = quiet ] || goal=1.1
  awk -v k="$kind" -v o="$o" -v b="$b" -v g="$goal" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" 'BEGIN {
    if (o <= 0 || b <= 0) { printf "start to first load, %s: no figure\n", k; exit 1 }
    r = o / b
    printf "start to first load, %s (median; load %s): app %.3f s, bare engine %.3f s, ratio %.2f (goal: at most %s): %s\n",
           k, load, o, b, r, g, (r <= g ? "ok" : "above the goal")
    exit (r > g)
  }' || { [ "$kind" = loaded ] || status=1; }
done

# The app with the launch pages as every run starts it.
set -- "$build/app/qvb-app" --bundle "$work/bundle" --data "$work/data" --trace --engine webkit \
  --setting "QVB_BUILDER_HOST=$origin" --setting QVB_REACHABILITY_HOST=127.0.0.1

# Once before measuring: the launch image is up and both requests are sent
# before the page has loaded, or the figure would be of a bare start.
loaded="web loaded $origin/index.html"
printf 'wait-for %s\nend\n' "$loaded" >"$work/events"
"$@" --run-for 60 --events "$work/events" 2>/dev/null | awk -v l="$loaded" '{ print } $0 == l { exit }' >"$work/trace"
for line in "view shown launchImage" "request POST $origin/public/app/version" \
  "request POST $origin/public/adv/index/appcount" "$loaded"; do
  grep -qxF "$line" "$work/trace" || { echo "$(basename "$0"): no \"$line\" before the first load"; exit 1; }
done

echo "start-up with launch image, version check and \"98\" to the first load: $runs runs each, $origin/index.html"
startup_turns "$origin/index.html" "$work/app" "$work/bare" -- "$@"
ours=$(middle <"$work/app")
bare=$(middle <"$work/bare")

awk -v o="$ours" -v b="$bare" 'BEGIN {
  if (o <= 0 || b <= 0) { print "start-up with launch pages: no figure"; exit 1 }
  r = o / b
  printf "start-up with launch pages to the first load (median): app %.3f s, bare engine %.3f s, ratio %.2f (goal: at most 1.5): %s\n",
         o, b, r, (r <= 1.5 ? "ok" : "above the goal")
  exit (r > 1.5)
}' || status=1
exit $status

# Shared by the bench scripts (sourced; $build set).

# What a script starts in the background, stopped however it ends: its
# server and the busy loops of load_machine.
server="" busy=""
stop_background() {
  [ -z "$busy" ] || kill $busy 2>/dev/null || true
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
}
trap stop_background EXIT
trap 'exit 130' INT TERM HUP

# Serves the folder $1 on the first free port from $2 with qvb-serve: sets
# $server (stopped when the script exits) and $origin. Exits 2 when no port
# from $2 to $2 + 9 is free.
serve_site() {
  server=""
  for try in 0 1 2 3 4 5 6 7 8 9; do
    "$build/tools/qvb-serve/qvb-serve" "$1" $(($2 + try)) >/dev/null 2>&1 &
    server=$!
    sleep 0.3
    if kill -0 "$server" 2>/dev/null; then
      origin=http://127.0.0.1:$(($2 + try))
      return 0
    fi
    wait "$server" 2>/dev/null || true
    server=""
  done
  echo "$(basename "$0"): no free port from $2" >&2
  exit 2
}

# The median of the numbers on standard input, one a line.
middle() { sort -n | awk '{ v[NR] = $1 } END {
  if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Start to the first finished load of the address $1: the app (the command
# after $4, "--") and the bare engine take turns $runs times, so the
# machine's other work falls on both alike; each run's seconds are appended
# to $2 (the app) and $3 (the bare engine), one a line. Exits 1 when a run
# never loaded.
startup_turns() {
  url=$1 ours_file=$2 bare_file=$3
  shift 4
  : >"$ours_file"; : >"$bare_file"
  for i in $(seq "$runs"); do
    a=$("$build/bench/qvb-bench-startup" 1 --line "web loaded $url" -- "$@") || { echo "$a"; exit 1; }
    b=$("$build/bench/qvb-bench-startup" 1 -- "$build/bench/bare_engine" firstload "$url") || { echo "$b"; exit 1; }
    a=$(echo "$a" | sed -n 's/^median \([0-9.]*\)$/\1/p'); b=$(echo "$b" | sed -n 's/^median \([0-9.]*\)$/\1/p')
    echo "  run $i: app $a s, bare engine $b s"
    echo "$a" >>"$ours_file"
    echo "$b" >>"$bare_file"
  done
}

# Loads the machine: one busy loop a processor, until unload_machine or the
# script's end, whichever comes first.
load_machine() {
  for i in $(seq "$(nproc)"); do
    sh -c 'while :; do :; done' &
    busy="$busy $!"
  done
}
unload_machine() {
  [ -z "$busy" ] || { kill $busy 2>/dev/null || true; wait $busy 2>/dev/null || true; }
  busy=""
}

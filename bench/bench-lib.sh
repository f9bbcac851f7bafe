# Shared by the bench scripts (sourced; $build set).

# Serves the folder $1 on the first free port from $2 with qvb-serve: sets
# $server (stopped when the script exits) and $origin. Exits 2 when no port
# from $2 to $2 + 9 is free.
serve_site() {
  server=""
  trap '[ -z "$server" ] || kill "$server" 2>/dev/null' EXIT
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

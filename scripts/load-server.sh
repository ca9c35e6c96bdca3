#!/usr/bin/env bash
# Load on kelvane-server (not a test): builds a release server, starts it on
# a free port with a fresh cache, runs wrk with placards already cached and
# with new ones, and prints requests per second, errors, the median time of
# a cached placard request and the server's peak resident memory.
#   DURATION=30 CONNECTIONS=8 bash scripts/load-server.sh
set -euo pipefail
source "$(dirname "$0")/lib.sh"
duration=${DURATION:-30}
connections=${CONNECTIONS:-8}
dir=build/server-release

if [ ! -f "$root/$dir/Makefile" ]; then
  cmake -S "$root" -B "$root/$dir" -DCMAKE_BUILD_TYPE=Release -DKELVANE_SANITIZE=OFF \
    -DKELVANE_TESTS=OFF >"$root/$dir.configure.log" 2>&1 || { cat "$root/$dir.configure.log"; exit 1; }
fi
cmake --build "$root/$dir" --target kelvane-server -j"$jobs" >"$root/$dir.build.log" 2>&1 ||
  { grep -E 'error|Error' -A3 "$root/$dir.build.log" | head -40; exit 1; }

work=$(mktemp -d)
server_pid=
stop() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT

"$root/$dir/server/kelvane-server" --port 0 --port-file "$work/port" --data-dir "$root/server/data" \
  --cache-dir "$work/cache" --cache-max-mb 256 --lifetime $((duration * 3 + 120)) >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 200); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || { cat "$work/server.log"; exit 1; }
base="http://127.0.0.1:$(cat "$work/port")"
template=$(curl -s "$base/shuju.txt" | head -1 | LC_ALL=C sed 's/.*id=\([0-9]*\).*/\1/')
run=$(date +%s)
export TEMPLATE=$template RUN=$run PLACARDS=20

# Warm up the cached set: each placard once.
for i in $(seq 0 19); do
  curl -s -o /dev/null -X POST -d '' \
    "$base/aosbegin.php?id=$template&text1=%E7%86%8A%E7%8C%ABcached&text2=$i&text3=%E4%B8%BE%E7%89%8C&text4=&text5=undefined&rnd="
done

lua="$root/scripts/load/placards.lua"
# A line of wrk's output: field of the first line matching a pattern.
field() { awk -v re="$2" -v n="$3" '$0 ~ re {print $n; exit}' <<<"$1"; }
report() {  # kind, wrk output
  local rps errors sockets
  rps=$(field "$2" '^Requests/sec' 2)
  errors=$(field "$2" 'Non-2xx' 5)
  sockets=$(awk '/Socket errors/ {sub(/^ *Socket errors: /, ""); print; exit}' <<<"$2")
  printf '%-7s %10s requests/s   non-2xx: %s   socket errors: %s\n' "$1" "$rps" "${errors:-0}" "${sockets:-none}"
}

echo "kelvane-server load: $duration s per run, $connections connections, template $template"
cached=$(KIND=cached wrk -t2 -c"$connections" -d"${duration}s" --latency -s "$lua" "$base")
new=$(KIND=new wrk -t2 -c"$connections" -d"${duration}s" --latency -s "$lua" "$base")
single=$(KIND=cached wrk -t1 -c1 -d5s --latency -s "$lua" "$base")
report cached "$cached"
report new "$new"
echo "median time of a cached placard request: $(field "$single" '^ +50%' 2) alone," \
     "$(field "$cached" '^ +50%' 2) under load ($connections connections); new placards: $(field "$new" '^ +50%' 2)"
echo "cache: $(find "$work/cache" -name '*.gif' | wc -l) placards, $(du -sm "$work/cache" | cut -f1) MB (bound 256 MB)"
echo "peak resident memory: $(awk '/VmHWM/ {printf "%.1f MB", $2 / 1024}' "/proc/$server_pid/status")"

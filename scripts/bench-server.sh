#!/usr/bin/env bash
# Server renderer benchmark (not part of the tests): one core, one template,
# the same four lines, font and pixel size, in one run: kelvane-server's
# placard renderer against ImageMagick lettering the same frames.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bash "$root/scripts/setup.sh"
build build/server-release -DCMAKE_BUILD_TYPE=Release -DKELVANE_SANITIZE=OFF -DKELVANE_TESTS=OFF

id=${BENCH_TEMPLATE:-1}
runs=${BENCH_RUNS:-200}
im_runs=${BENCH_IM_RUNS:-15}
lines=("生日快乐" "Happy Birthday" "天天开心，万事如意" "举牌 2026")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
data=$root/server/data
template=$(printf '%s/templates/%02d.gif' "$data" "$id")
one_core="taskset -c 0"

report=$($one_core "$root/build/server-release/server/placard_bench" "$data" "$id" "$runs" "$out/ours.gif" "${lines[@]}")
ours_ms=$(sed -n 's/^median_ms=\([0-9.]*\).*/\1/p' <<<"$report")
ours_bytes=$(sed -n 's/.*bytes=\([0-9]*\).*/\1/p' <<<"$report")
size=$(sed -n 's/.*size=\([0-9]*\).*/\1/p' <<<"$report")
ink=$(sed -n 's/^ink=//p' <<<"$report")
font=$(sed -n 's/^font=//p' <<<"$report")
read -r cx cy < <(sed -n 's/^centre=\([0-9]*\),\([0-9]*\)/\1 \2/p' <<<"$report" | head -1)
read -r w h < <(identify -format '%w %h\n' "$template" | head -1)

# ImageMagick: the same frames, font, size and ink, the lines centred on
# the sign, written as a GIF; wall time of the whole command, as a service
# calling it would pay.
text=$(printf '%s\n' "${lines[@]}")
times=()
for _ in $(seq "$im_runs"); do
  t0=$(date +%s%N)
  $one_core convert "$template" -coalesce -font "$font" -pointsize "$size" -fill "#$ink" -gravity center \
    -annotate "+$((cx - w / 2))+$((cy - h / 2))" "$text" "$out/im.gif"
  t1=$(date +%s%N)
  times+=("$(( (t1 - t0) / 1000 ))")
done
im_ms=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.3f", a[int((NR + 1) / 2)] / 1000}')
im_bytes=$(stat -c %s "$out/im.gif")

awk -v o="$ours_ms" -v i="$im_ms" -v ob="$ours_bytes" -v ib="$im_bytes" -v size="$size" -v id="$id" 'BEGIN {
  printf "template %d, 4 lines at %d px, one core\n", id, size
  printf "placard renderer : %8.3f ms median, %7d bytes\n", o, ob
  printf "ImageMagick      : %8.3f ms median, %7d bytes\n", i, ib
  speed = i / o; share = 100 * ob / ib
  printf "speed-up  %6.1f x   (goal >= 20 x)    %s\n", speed, (speed >= 20 ? "met" : "MISSED")
  printf "new placard %6.2f ms (goal <= 25 ms)   %s\n", o, (o <= 25 ? "met" : "MISSED")
  printf "bytes     %6.1f %%   (goal <= 70 %%)    %s\n", share, (share <= 70 ? "met" : "MISSED")
}'

# A cached placard through kelvane-server: the same job asked again, one
# connection, on the same core.
cmake --build "$root/build/server-release" --target kelvane-server -j"$jobs" >/dev/null
$one_core "$root/build/server-release/server/kelvane-server" --port 0 --port-file "$out/port" \
  --data-dir "$data" --cache-dir "$out/cache" --signing-key "$out/key.pem" --lifetime 120 >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; rm -rf "$out"' EXIT
for _ in $(seq 200); do [ -s "$out/port" ] && break; sleep 0.1; done
query=id=$id
for i in 1 2 3 4; do query+="&text$i=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "${lines[$((i - 1))]}")"; done
url="http://127.0.0.1:$(cat "$out/port")/aosbegin.php?$query&text5=undefined&rnd="
curl -s -o /dev/null -X POST -d '' "$url"
cached=$(taskset -c 1 wrk -t1 -c1 -d5s --latency -s <(printf 'wrk.method = "POST"\n') "$url" |
  awk '/^ +50%/ {v = $2; if (v ~ /us$/) v /= 1000; else if (v ~ /ms$/) v += 0; else v *= 1000; print v; exit}')
awk -v c="$cached" 'BEGIN { printf "cached placard %5.3f ms median through HTTP (goal <= 1 ms)   %s\n", c, (c <= 1 ? "met" : "MISSED") }'

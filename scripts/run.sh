#!/usr/bin/env bash
# Builds the programs and the deployment server, starts kelvane-server on
# the port the client was built for, and then:
# - without a display: does the main job once on a private virtual display
#   (tools/main_job_win.cpp: 初始化, a template, four lines, 生成, 保存图片)
#   and leaves the saved placard in out/placard.gif and a screenshot of
#   every step in out/*.png;
# - with a display: starts kelvane and leaves both to the user until the
#   client is closed.
#
#   bash scripts/run.sh [--lines L1 L2 L3 L4]
set -euo pipefail
source "$(dirname "$0")/lib.sh"

lines=("Morvane网络" "举牌照演示" "在线生成" "2026")
while [ $# -gt 0 ]; do
  case $1 in
    --lines)
      [ $# -ge 5 ] || { echo "run: --lines wants four lines" >&2; exit 2; }
      lines=("$2" "$3" "$4" "$5")
      shift 5
      ;;
    *) echo "usage: bash scripts/run.sh [--lines L1 L2 L3 L4]" >&2; exit 2 ;;
  esac
done

bash "$root/scripts/setup.sh"

# The Windows programs trust the key kelvane-server signs its releases with
# (build_windows in lib.sh).
build_windows
build build/server-release -DCMAKE_BUILD_TYPE=Release -DKELVANE_SANITIZE=OFF -DKELVANE_TESTS=OFF
server_exe="$root/build/server-release/server/kelvane-server"

dir=$(runnable_windows_build)
can_run_32bit || echo "run: this kernel runs no 32-bit code; starting the 64-bit build of the same sources"
wine_run="$root/$dir/wine-run.sh"
out="$root/out"
mkdir -p "$out"

server=""
client=""
headless=0
# Everything started here ends on every way out, a failure included.
cleanup() {
  [ -n "$client" ] && kill "$client" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  [ -n "$server" ] && wait "$server" 2>/dev/null || true
  if [ "$headless" -eq 1 ]; then stop_virtual_display; fi
  rm -rf "$root/build/run-cache" "$root/build/run-release"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  headless=1
  start_virtual_display
  trap cleanup EXIT  # in place of the display's own
fi

# The deployment the client is built for (the port of its catalogue
# server, 8080 by default); a headless run bounds the server's lifetime.
port=$(sed -n 's|^CATALOGUE_SERVER:STRING=http://127.0.0.1:\([0-9]*\).*|\1|p' "$root/$dir/CMakeCache.txt")
port=${port:-8080}
lifetime=0
[ "$headless" -eq 1 ] && lifetime=300
# The release it offers is the client just built, signed as this version.
release="$root/build/run-release"
mkdir -p "$release"
cp "$root/$dir/client/kelvane.exe" "$release/kelvane.exe"
printf '1.3\n本机刚构建的客户端\n' >"$release/release.txt"
"$server_exe" --host 127.0.0.1 --port "$port" --data-dir "$root/server/data" \
  --cache-dir "$root/build/run-cache" --release "$release" --lifetime "$lifetime" &
server=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/version.html" && break; sleep 0.1; done
if ! kill -0 "$server" 2>/dev/null || ! curl -s -o /dev/null "http://127.0.0.1:$port/version.html"; then
  echo "run: kelvane-server did not start on port $port (is another server there?)" >&2
  exit 1
fi

if [ "$headless" -eq 0 ]; then
  echo "run: kelvane on your display against http://127.0.0.1:$port; close it to stop the server"
  "$wine_run" "$root/$dir/client/kelvane.exe" &
  client=$!
  wait "$client" || true
  client=""
  exit 0
fi

rm -f "$out"/*.png "$out/placard.gif"
echo "run: the main job against http://127.0.0.1:$port, lines: ${lines[*]}"
"$wine_run" "$root/$dir/tools/main_job.exe" --shots "$out" --placard "$out/placard.gif" \
  --lines "${lines[@]}"
echo "run: the placard is $out/placard.gif; the steps' screenshots:"
ls "$out"/*.png

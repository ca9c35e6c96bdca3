#!/bin/sh
# with-kelvane-server.sh SERVER DATA PORT -- COMMAND...
# Runs COMMAND while kelvane-server (the native build's) serves DATA on
# 127.0.0.1:PORT, and stops the server afterwards: a Windows test cannot
# stop a Linux program it started (Wine gives it no handle). Listing the
# tests needs no server; without the server program COMMAND runs alone and
# the test says why it skips.
server=$1 data=$2 port=$3
shift 3
[ "$1" = "--" ] && shift
case "$*" in *--gtest_list_tests*) exec "$@" ;; esac
[ -x "$server" ] || exec "$@"

work=$(mktemp -d)
pid=""
# The port is shared with the development server of other tests, which
# may still be on its way out: try until this server has it.
i=0
while [ $i -lt 50 ]; do
  # The lifetime only bounds a server whose wrapper was killed.
  "$server" --host 127.0.0.1 --port "$port" --data-dir "$data" --cache-dir "$work/cache" \
    --port-file "$work/port" --lifetime 600 >>"$work/log" 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null && [ ! -f "$work/port" ]; do sleep 0.1; done
  [ -f "$work/port" ] && break
  wait "$pid" 2>/dev/null
  pid=""
  sleep 0.2
  i=$((i + 1))
done
[ -n "$pid" ] || cat "$work/log" >&2
"$@"
status=$?
if [ -n "$pid" ]; then
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
fi
rm -rf "$work"
exit $status

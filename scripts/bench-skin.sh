#!/usr/bin/env bash
# Skin benchmark (not part of the tests): the frame's render, a caption
# button's fade step, the first render at a new size and the picture's
# decoding beside a plain BitBlt; then the client's start-up to its main
# window's first paint with and without the skin hand-over, in one run.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bash "$root/scripts/setup.sh"
build_windows
dir=$(runnable_windows_build)
start_virtual_display
"$root/$dir/wine-run.sh" "$(cd "$root/$dir/bench" && pwd)/bench_skin.exe"

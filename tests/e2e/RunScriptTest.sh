#!/usr/bin/env bash
# scripts/run without a display, while another program starts an X server of
# its own at the same moment: the run ends its own server, by its process id,
# and leaves the other one running; also when it is interrupted (Ctrl+C).
# The complete run is made as the README has it, in a fresh copy of the
# source with a build folder of its own, and the install after it works.
# Usage: RunScriptTest.sh SOURCE_FOLDER BUILD_FOLDER
set -uo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
others=()
trap 'for p in "${others[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Polls until the command succeeds or the limit (seconds) passes.
wait_for() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    ((SECONDS > end)) && return 1
    sleep 0.02
  done
}
alive() { kill -0 "$1" 2>/dev/null; }
gone() { ! alive "$1"; }

# One run. $1: "complete" lets it finish, "interrupt" sends SIGINT once the
# program runs. Sets ours (the run's server) and other (the other server).
# $2: the source folder whose scripts/run it is, $3: its build folder, $4:
# how long building may take (seconds).
run_once() {
  local how=$1 source=$2 build=$3 building=$4 folder="$work/$1"
  mkdir -p "$folder"
  (cd "$folder" && exec env -u DISPLAY -u WAYLAND_DISPLAY KORVANE_BUILD_DIR="$build" "$source/scripts/run") \
    >"$folder/out.txt" 2>&1 &
  local run=$!
  if ! wait_for "$building" pgrep -P "$run" -x Xvfb >/dev/null; then
    fail "$how: scripts/run started no X server"
    kill "$run" 2>/dev/null
    return
  fi
  ours=$(pgrep -P "$run" -x Xvfb)
  # Another program's server, started just after ours: the newest one now.
  Xvfb -displayfd 1 -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
  other=$!
  others+=("$other")

  if [[ $how == interrupt ]]; then
    wait_for 60 pgrep -P "$run" -x korvane >/dev/null || fail "$how: the program did not start"
    kill -INT "$run"
  fi
  wait_for 120 gone "$run" || { fail "$how: scripts/run did not end"; kill -KILL "$run"; }
  wait "$run"
  local status=$?
  if [[ $how == complete ]]; then
    [[ $status -eq 0 ]] || fail "$how: exit status $status: $(cat "$folder/out.txt")"
    [[ -s "$folder/korvane-screenshot.png" ]] || fail "$how: no screenshot"
    [[ -s "$folder/urls.txt" && -s "$folder/Korvane.ini" ]] || fail "$how: the files were not saved"
  else
    [[ $status -ne 0 ]] || fail "$how: an interrupted run reported success"
  fi
  wait_for 20 gone "$ours" || fail "$how: the run's own X server ($ours) is still running"
  alive "$other" || fail "$how: the other program's X server ($other) was ended"
}

# The source as it stands (the files git knows, changed or new), as a fresh
# clone has it: no build folder, nothing built.
clone="$work/clone"
mkdir -p "$clone"
git -C "$source_dir" ls-files -z -co --exclude-standard |
  tar -C "$source_dir" --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$clone" -xf -
run_once complete "$clone" "$clone/build" 900
# The README's install, from that build folder, puts every file; the install
# check reads them as a desktop does.
if cmake --install "$clone/build" --prefix "$work/prefix" >"$work/install.txt" 2>&1; then
  for file in bin/korvane lib/korvane/korvane-engine.so share/applications/korvane.desktop \
    share/icons/hicolor/48x48/apps/korvane.png share/man/man1/korvane.1.gz share/metainfo/korvane.metainfo.xml; do
    [[ -s "$work/prefix/$file" ]] || fail "install: no $file"
  done
  "$source_dir/scripts/validate-install" "$clone/build" >"$work/validate.txt" 2>&1 ||
    fail "install: $(cat "$work/validate.txt")"
else
  fail "install after scripts/run: $(tail -5 "$work/install.txt")"
fi
run_once interrupt "$source_dir" "$build_dir" 120
[[ $failures -eq 0 ]] && echo "scripts/run ends its own X server only, and the install after it works"
exit $((failures > 0))

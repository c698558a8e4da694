#!/usr/bin/env bash
# scripts/run.sh takes no argument, Mono or Stereo (the demo), or the
# receiver's three arguments; anything else prints its usage on standard
# error and exits 2 before building. Runs a copy of the script beside a
# build step that only records that it ran.
#   tests/scripts/run_script_test.sh PATH/TO/scripts/run.sh
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$script" "$work/scripts/run.sh"
cat >"$work/scripts/build.sh" <<'STUB'
touch "$(dirname "$0")/../built"
exit 7
STUB

failures=0
# Each case: the expected outcome ("usage" or "builds"), then the arguments.
check() {
  local expected=$1
  shift
  rm -f "$work/built" "$work/err"
  bash "$work/scripts/run.sh" "$@" >/dev/null 2>"$work/err"
  local status=$?
  local got
  if [ $status -eq 2 ] && [ ! -e "$work/built" ] && grep -q '^usage: scripts/run.sh' "$work/err"; then
    got=usage
  elif [ -e "$work/built" ]; then
    got=builds
  else
    got="exit $status without building: $(tail -1 "$work/err")"
  fi
  if [ "$got" != "$expected" ]; then
    echo "FAIL: run.sh $(printf '[%s] ' "$@"): expected $expected, got $got"
    failures=$((failures + 1))
  fi
}

check builds
check builds Mono
check builds Stereo
check builds 80.0 rtl=0 Stereo
check builds 80.0 rtl=0 ''
check usage 80.0 rtl=0
check usage stereo
check usage mono
check usage ''
check usage Stereo extra
check usage 80.0 rtl=0 Stereo extra

[ $failures -eq 0 ] && echo "run.sh: all cases passed"
exit $((failures > 0))

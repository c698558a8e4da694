#!/usr/bin/env bash
# Installs, builds and starts the receiver.
#   scripts/run.sh                      plays a demo station (mono), recorded on the spot
#   scripts/run.sh Mono                 the same
#   scripts/run.sh Stereo               the demo in stereo (440 Hz left, 660 Hz right)
#   scripts/run.sh FREQ DEVICE MODE     the receiver's own arguments, e.g. 80.0 rtl=0 Stereo
set -euo pipefail

usage() {
  cat >&2 <<'TEXT'
usage: scripts/run.sh [Mono | Stereo]        plays the demo station
       scripts/run.sh FREQ DEVICE MODE       runs quelvin_tuner FREQ DEVICE MODE
TEXT
  exit 2
}

# Refused before anything is installed or built.
case $# in
  0) mode=Mono ;;
  1) case $1 in Mono | Stereo) mode=$1 ;; *) usage ;; esac ;;
  3) mode= ;;
  *) usage ;;
esac

cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -z "$mode" ]; then
  exec build/quelvin_tuner "$@"
fi
if [ "$mode" = Stereo ]; then rate=1024000; kind=stereo; else rate=1536000; kind=mono; fi
demo=build/demo-$kind.iq
if [ ! -f "$demo" ]; then
  build/tests/tools/fm_station --out "$demo" --rate "$rate" --seconds 4 --mode "$kind" \
    --station offset=0,left=440,right=660,level=0.5 >/dev/null
fi
exec build/quelvin_tuner 80.0 "file=$PWD/$demo,rate=$rate,freq=80e6,repeat=true,throttle=true" "$mode"

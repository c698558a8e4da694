#!/usr/bin/env bash
# Installs, builds and starts the receiver.
#   scripts/run.sh                      plays a demo station (mono), recorded on the spot
#   scripts/run.sh Stereo               the same in stereo (440 Hz left, 660 Hz right)
#   scripts/run.sh FREQ DEVICE MODE     e.g. scripts/run.sh 80.0 rtl=0 Stereo
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ $# -eq 3 ]; then
  exec build/quelvin_tuner "$@"
fi
mode=${1:-Mono}
if [ "$mode" = Stereo ]; then rate=1024000; kind=stereo; else rate=1536000; kind=mono; fi
demo=build/demo-$kind.iq
if [ ! -f "$demo" ]; then
  build/tests/tools/fm_station --out "$demo" --rate "$rate" --seconds 4 --mode "$kind" \
    --station offset=0,left=440,right=660,level=0.5 >/dev/null
fi
exec build/quelvin_tuner 80.0 "file=$PWD/$demo,rate=$rate,freq=80e6,repeat=true,throttle=true" "$mode"

#!/usr/bin/env bash
# Installs, builds and starts the receiver.
#   scripts/run.sh                      plays a demo station recorded on the spot
#   scripts/run.sh FREQ DEVICE MODE     e.g. scripts/run.sh 80.0 rtl=0 Stereo
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ $# -eq 3 ]; then
  exec build/quelvin_tuner "$@"
fi
demo=build/demo-station.iq
if [ ! -f "$demo" ]; then
  build/tests/tools/fm_station --out "$demo" --rate 1024000 --seconds 4 --mode stereo \
    --station offset=0,left=440,right=660,level=0.5
fi
exec build/quelvin_tuner 80.0 "file=$PWD/$demo,rate=1024000,freq=80e6,repeat=true,throttle=true" Stereo

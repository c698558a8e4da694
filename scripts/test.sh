#!/usr/bin/env bash
# Installs, builds and runs the whole test suite under a virtual X server.
# Needs no display, no sound card and no radio: the tests play into WAV files
# through ALSA's file plugin and feed the receiver from IQ recordings and a
# loopback rtl_tcp server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))
exec xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure --timeout 600 -j "$jobs"

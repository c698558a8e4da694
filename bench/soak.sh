#!/usr/bin/env bash
# Soak test: plays a test recording in real time in each mode (both at once,
# each in its own process and home) and checks that
#   - RSS, sampled every few seconds, does not grow after the warm-up (the
#     first minute, or a quarter of a shorter run) by more than 5 % or 4 MiB,
#     whichever is larger;
#   - the audio written equals the time from the first audio to the stop
#     (SIGTERM) times 48,000 frames, within one ALSA buffer of the audio sink:
#     period_time x nperiods of GNU Radio's [audio_alsa] settings, 0.010 s x 32
#     = 15,360 frames by default. That is what the file plugin holds back: the
#     WAV file grows by one 480-frame period at a time and, when the sink
#     closes the device at the stop, exactly one buffer more is written out;
#   - the receiver exits with status 0 on SIGTERM.
#
#   bench/soak.sh [--build-dir DIR] [SECONDS]     (default 600 s per mode)
#
# Exits non-zero if any check fails or the receiver fails to run.
set -euo pipefail
# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"

main() {
  kvq_setup "$@"
  local seconds=${KVQ_ARGS[0]:-600}
  if [ ${#KVQ_ARGS[@]} -gt 1 ] || ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -lt 8 ]; then
    echo "usage: bench/soak.sh [--build-dir DIR] [SECONDS >= 8]" >&2
    exit 2
  fi
  echo "quelvin_tuner soak: $KVQ_PROGRAM, $seconds s per mode"
  local mono stereo status=0
  kvq_measure soak mono "$KVQ_MONO_IQ" "$KVQ_MONO_RATE" Mono --seconds "$seconds"
  "${KVQ_COMMAND[@]}" >"$KVQ_WORK/soak-mono.log" 2>&1 &
  mono=$!
  kvq_pids+=("$mono")
  kvq_measure soak stereo "$KVQ_STEREO_IQ" "$KVQ_STEREO_RATE" Stereo --seconds "$seconds"
  "${KVQ_COMMAND[@]}" >"$KVQ_WORK/soak-stereo.log" 2>&1 &
  stereo=$!
  kvq_pids+=("$stereo")
  wait "$mono" || status=1
  wait "$stereo" || status=1
  cat "$KVQ_WORK/soak-mono.log" "$KVQ_WORK/soak-stereo.log"
  if [ $status -eq 0 ]; then echo "soak: PASS"; else echo "soak: FAIL"; fi
  exit $status
}

main "$@"

#!/usr/bin/env bash
# Benchmarks the receiver in mono and in stereo, playing test recordings from
# gr-osmosdr's file source into a WAV file (ALSA's file plugin) with the
# window shown on a private virtual X server.
#
#   bench/bench.sh [--build-dir DIR]
#
# Prints, per mode: CPU-seconds per second of audio and the real-time factor
# with an unthrottled source, beside the CPU-seconds per second of audio of a
# reference (the same chain from stock GNU Radio blocks with direct-form
# filters and default buffers, no window, run on the same recording) and the
# ratio of the two; CPU use while playing in real time for 30 s, time from
# start to the first audio, and peak RSS, beside the targets.
# Then, per mode, real-time play from the recording and from the test rtl_tcp
# server sending as a dongle does (librtlsdr's 262144-byte buffers), without
# and with a raised payload (psize=1048576), three rounds of 10 s each: CPU,
# context switches per second, peak RSS and first audio per source, the CPU
# ratios that the targets name, and the tone levels and stereo separation
# from the server against the recording's.
# Prints figures only: exits 0 whatever they are, non-zero only when the
# receiver fails to run (no audio, crash, no clean exit on SIGTERM).
set -euo pipefail
# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"

main() {
  kvq_setup "$@"
  if [ ${#KVQ_ARGS[@]} -ne 0 ]; then
    echo "usage: bench/bench.sh [--build-dir DIR]" >&2
    exit 2
  fi
  echo "quelvin_tuner benchmark: $KVQ_PROGRAM"
  echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg) (other work skews the unthrottled figures)"
  echo "targets: stereo <= 0.25 core in real time with the window shown, unthrottled >= 25 x" \
    "real time, CPU per audio second <= 0.35 x the direct-form reference's;" \
    "mono <= 0.08 core, unthrottled >= 80 x; peak RSS <= 150 MiB per mode;" \
    "first audio <= 1.0 s (home that has run once), <= 1.5 s (new home);" \
    "stereo from rtl_tcp with psize <= 0.75 x the CPU without it and <= 1.2 x the" \
    "recording's, tone levels within 0.1 dB of the recording's"
  local status=0
  kvq_measure bench mono "$KVQ_MONO_IQ" "$KVQ_MONO_RATE" Mono \
    --reference "$KVQ_REFERENCE" --target-rtf 80 --target-cores 0.08
  "${KVQ_COMMAND[@]}" || status=1
  kvq_measure sources mono "$KVQ_MONO_IQ" "$KVQ_MONO_RATE" Mono
  "${KVQ_COMMAND[@]}" || status=1
  kvq_measure bench stereo "$KVQ_STEREO_IQ" "$KVQ_STEREO_RATE" Stereo \
    --reference "$KVQ_REFERENCE" --target-rtf 25 --target-cores 0.25 --target-reference-ratio 0.35
  "${KVQ_COMMAND[@]}" || status=1
  kvq_measure sources stereo "$KVQ_STEREO_IQ" "$KVQ_STEREO_RATE" Stereo \
    --target-psize-ratio 0.75 --target-recording-ratio 1.2
  "${KVQ_COMMAND[@]}" || status=1
  echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit $status
}

main "$@"

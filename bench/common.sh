# shellcheck shell=bash
# Shared set-up of bench.sh and soak.sh; sourced, not run.
#
# kvq_setup [--build-dir DIR] ARGS...
#   builds if needed, makes a work directory (removed on exit) with a mono and
#   a stereo test recording, starts a private virtual X server and exports
#   DISPLAY. Leaves the remaining arguments in KVQ_ARGS and sets:
#   KVQ_ROOT, KVQ_BUILD, KVQ_PROGRAM, KVQ_REFERENCE, KVQ_SERVER, KVQ_WORK,
#   KVQ_MONO_IQ, KVQ_STEREO_IQ.
#
# Without --build-dir the project is built by scripts/build.sh into build/
# (installing the dependencies first); with it, the four programs needed
# (the receiver, the station recorder, the direct-form reference chain and
# the test rtl_tcp server) are built in DIR only when one of them is missing
# there.

KVQ_MONO_RATE=1536000
KVQ_STEREO_RATE=1024000
KVQ_RECORDING_SECONDS=4
# Distinct tones on the left and the right, so that stereo separation shows.
KVQ_TONES="1000,1500"
KVQ_PROGRAMME="left=1000,right=1500,level=0.5"
KVQ_STATION="offset=0,$KVQ_PROGRAMME"
kvq_pids=()

kvq_cleanup() {
  local pid
  for pid in "${kvq_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${kvq_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  [ -n "${KVQ_WORK:-}" ] && rm -rf "$KVQ_WORK"
  return 0
}

kvq_build() {
  local build_dir=$1
  if [ -z "$build_dir" ]; then
    bash "$KVQ_ROOT/scripts/build.sh" >&2
    KVQ_BUILD=$KVQ_ROOT/build
  else
    KVQ_BUILD=$(cd "$build_dir" && pwd)
    if [ ! -x "$KVQ_BUILD/quelvin_tuner" ] || [ ! -x "$KVQ_BUILD/tests/tools/fm_station" ] ||
      [ ! -x "$KVQ_BUILD/tests/tools/reference_receiver" ] ||
      [ ! -x "$KVQ_BUILD/tests/tools/rtl_tcp_server" ]; then
      cmake --build "$KVQ_BUILD" --target quelvin_tuner fm_station reference_receiver \
        rtl_tcp_server >&2
    fi
  fi
  KVQ_PROGRAM=$KVQ_BUILD/quelvin_tuner
  KVQ_REFERENCE=$KVQ_BUILD/tests/tools/reference_receiver
  KVQ_SERVER=$KVQ_BUILD/tests/tools/rtl_tcp_server
}

kvq_record() {
  local station=$KVQ_BUILD/tests/tools/fm_station
  KVQ_MONO_IQ=$KVQ_WORK/mono.iq
  KVQ_STEREO_IQ=$KVQ_WORK/stereo.iq
  "$station" --out "$KVQ_MONO_IQ" --rate "$KVQ_MONO_RATE" --seconds "$KVQ_RECORDING_SECONDS" \
    --mode mono --station "$KVQ_STATION" >/dev/null
  "$station" --out "$KVQ_STEREO_IQ" --rate "$KVQ_STEREO_RATE" --seconds "$KVQ_RECORDING_SECONDS" \
    --mode stereo --station "$KVQ_STATION" >/dev/null
}

# Xvfb picks a free display itself and writes its number to the given descriptor.
# -noreset: between two runs the server has no client, and a server that
# resets then drops the connections that arrive meanwhile, as a desktop's
# X server, which always has clients, never does.
kvq_start_x() {
  local display_file=$KVQ_WORK/display tries
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$display_file" >"$KVQ_WORK/xvfb.log" 2>&1 &
  kvq_pids+=($!)
  for ((tries = 0; tries < 100; tries++)); do
    if grep -q '^[0-9]\+$' "$display_file" 2>/dev/null; then
      DISPLAY=":$(head -n1 "$display_file")"
      export DISPLAY
      return 0
    fi
    sleep 0.1
  done
  echo "bench: Xvfb did not start:" >&2
  cat "$KVQ_WORK/xvfb.log" >&2
  return 1
}

kvq_setup() {
  local build_dir=""
  KVQ_ARGS=()
  while [ $# -gt 0 ]; do
    case $1 in
      --build-dir) build_dir=${2:?--build-dir needs a directory}; shift 2 ;;
      --build-dir=*) build_dir=${1#*=}; shift ;;
      *) KVQ_ARGS+=("$1"); shift ;;
    esac
  done
  KVQ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  kvq_build "$build_dir"
  KVQ_WORK=$(mktemp -d "${TMPDIR:-/tmp}/kvq-bench-XXXXXX")
  trap kvq_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  kvq_record
  kvq_start_x
}

# kvq_measure COMMAND LABEL IQ RATE MODE_WORD [OPTIONS...]
#   (for COMMAND sources, the server and the station follow from the set-up)
#   sets KVQ_COMMAND to the measure.py command line; run as a simple command
#   it makes $! the measuring process itself, which cleans up after a SIGTERM.
kvq_measure() {
  local command=$1 label=$2 iq=$3 rate=$4 mode_word=$5
  shift 5
  # shellcheck disable=SC2034  # run by the sourcing script
  KVQ_COMMAND=(python3 "$KVQ_ROOT/bench/measure.py" "$command" --program "$KVQ_PROGRAM"
    --iq "$iq" --rate "$rate" --mode-word "$mode_word" --label "$label" --work "$KVQ_WORK" "$@")
  if [ "$command" = sources ]; then
    KVQ_COMMAND+=(--server "$KVQ_SERVER" --server-station "freq=80000000,$KVQ_PROGRAMME"
      --tones "$KVQ_TONES")
  fi
}

#!/usr/bin/env python3
"""Runs the receiver from an IQ recording and measures it.

  measure.py bench ...     start-up, CPU and memory figures for one mode
  measure.py sources ...   real-time play of one mode from the recording and
                           from the test rtl_tcp server, side by side
  measure.py soak ...      long real-time play of one mode with pass/fail checks

The receiver plays into a WAV file through ALSA's file plugin (a private HOME
with an .asoundrc), so the audio it has produced is read off the file size.
CPU time is the whole process's (all threads) from /proc/PID/stat, memory
from /proc/PID/status, context switches the sum over its threads of
/proc/PID/task/*/status. The caller provides DISPLAY (a virtual X server).

Exit status: 0 figures printed / all checks passed, 1 a soak check failed,
2 the receiver did not run (no audio, died, hung on SIGTERM).
"""

import argparse
import cmath
import configparser
import math
import os
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

AUDIO_RATE = 48000
WAV_HEADER = 44
CLK_TCK = os.sysconf("SC_CLK_TCK")
FIRST_AUDIO_TIMEOUT = 20.0
EXIT_TIMEOUT = 10.0


class ProgramFailed(Exception):
    """The receiver could not be measured: it did not start, died or hung."""


# --- reading the process and its WAV file ---------------------------------

def cpu_seconds(pid):
    """User plus system time of all threads of pid so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # fields[0] is the state (field 3 of stat); utime and stime are fields 14, 15.
    return (int(fields[11]) + int(fields[12])) / CLK_TCK


def context_switches(pid):
    """Voluntary and involuntary context switches of all threads of pid so far."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # the thread ended meanwhile
    return total


def catches_sigterm(pid):
    """Whether pid has a handler for SIGTERM installed (SigCgt of /proc/PID/status)."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("SigCgt:"):
                return bool(int(line.split()[1], 16) >> (signal.SIGTERM - 1) & 1)
    return False


def memory_kib(pid):
    """(VmRSS, VmHWM) of pid in KiB."""
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0])
    return values["VmRSS"], values["VmHWM"]


def alsa_buffer_frames(home):
    """Frames in the audio sink's ALSA buffer: period_time x nperiods at 48 kHz.

    Read from GNU Radio's configuration as the receiver sees it (the system
    conf.d files, then config.conf in its home), GNU Radio's defaults otherwise.
    """
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    conf_d = "/etc/gnuradio/conf.d"
    files = sorted(os.path.join(conf_d, n) for n in os.listdir(conf_d)
                   if n.endswith(".conf")) if os.path.isdir(conf_d) else []
    files.append(os.path.join(home, ".gnuradio", "config.conf"))
    for name in files:
        try:
            parser.read(name)
        except configparser.Error:
            pass  # conf.d also holds files of other formats (the logger's)
    period = parser.getfloat("audio_alsa", "period_time", fallback=0.010)
    nperiods = parser.getint("audio_alsa", "nperiods", fallback=32)
    period_frames = int(round(period * AUDIO_RATE))
    return period_frames * nperiods, period_frames, nperiods


class WavFile:
    """Frames in a WAV file that is still being written.

    The header's size fields are not final while the writer runs, so the
    frames are counted from the file size; the frame size comes from the
    header's block-align field.
    """

    def __init__(self, path):
        self.path = path
        self.block_align = 0
        self.channels = 0
        self.rate = 0

    def _read_header(self):
        with open(self.path, "rb") as f:
            head = f.read(WAV_HEADER)
        if len(head) < WAV_HEADER or head[0:4] != b"RIFF" or head[8:12] != b"WAVE":
            return False
        self.channels, self.rate = struct.unpack_from("<HI", head, 22)
        self.block_align = struct.unpack_from("<H", head, 32)[0]
        return self.block_align > 0

    def frames(self):
        try:
            size = os.path.getsize(self.path)
        except FileNotFoundError:
            return 0
        if size <= WAV_HEADER:
            return 0
        if not self.block_align and not self._read_header():
            return 0
        return (size - WAV_HEADER) // self.block_align


def wav_channels(path):
    """The samples of a finished WAV file of 16- or 32-bit PCM or 32-bit float,
    one list per channel, full scale 1. The data run from the 44-byte header
    to the end."""
    with open(path, "rb") as f:
        data = f.read()
    fmt, channels = struct.unpack_from("<HH", data, 20)
    align, bits = struct.unpack_from("<HH", data, 32)
    codes = {(1, 16): ("h", 32768.0), (1, 32): ("i", 2147483648.0), (3, 32): ("f", 1.0)}
    if (fmt, bits) not in codes:
        raise ProgramFailed("the WAV file holds format %d, %d bits: not read here" % (fmt, bits))
    code, full_scale = codes[(fmt, bits)]
    count = (len(data) - WAV_HEADER) // align * channels
    values = [v / full_scale for v in struct.unpack_from("<%d%s" % (count, code), data, WAV_HEADER)]
    return [values[c::channels] for c in range(channels)]


def tone_level_db(samples, rate, freq):
    """Level in dBFS (full-scale sine 0 dB) of the tone at freq, by a
    Blackman-Harris windowed DFT at exactly that frequency."""
    n = len(samples)
    a = (0.35875, 0.48829, 0.14128, 0.01168)
    step = cmath.exp(-2j * math.pi * freq / rate)
    acc, weight, phasor = 0j, 0.0, 1 + 0j
    for i, x in enumerate(samples):
        t = 2 * math.pi * i / (n - 1)
        w = a[0] - a[1] * math.cos(t) + a[2] * math.cos(2 * t) - a[3] * math.cos(3 * t)
        acc += w * x * phasor
        weight += w
        phasor *= step
    amplitude = 2 * abs(acc) / weight
    return 20 * math.log10(amplitude) if amplitude > 0 else float("-inf")


# --- one run of the receiver -------------------------------------------------

def make_home(parent):
    """A private HOME whose ALSA default device writes a WAV file."""
    home = tempfile.mkdtemp(prefix="home-", dir=os.path.abspath(parent))
    for sub in (".config", ".cache", ".local/share", "runtime"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    os.chmod(os.path.join(home, "runtime"), 0o700)
    with open(os.path.join(home, ".asoundrc"), "w") as f:
        f.write('pcm.!default { type file; slave.pcm "null"; file "%s/out.wav"; '
                'format "wav" }\n' % home)
    return home


def home_environment(home):
    env = dict(os.environ)
    env.pop("ALSA_CONFIG_PATH", None)  # would keep the home's .asoundrc from being read
    env.update(HOME=home,
               XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"),
               XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
    return env


class Receiver:
    """One process of the receiver playing the recording into home/out.wav."""

    def __init__(self, args, home, throttle, device=None):
        self.home = home
        wav_path = os.path.join(home, "out.wav")
        if os.path.exists(wav_path):
            os.unlink(wav_path)
        self.wav = WavFile(wav_path)
        if device is None:
            device = "file=%s,rate=%d,freq=80e6,repeat=true,throttle=%s" % (
                args.iq, args.rate, "true" if throttle else "false")
        self.stdout = open(os.path.join(home, "stdout.txt"), "wb")
        self.stderr = open(os.path.join(home, "stderr.txt"), "wb")
        self.t_start = time.monotonic()
        self.proc = subprocess.Popen([args.program, "80.0", device, args.mode_word],
                                     env=home_environment(home), cwd=home,
                                     stdin=subprocess.DEVNULL,
                                     stdout=self.stdout, stderr=self.stderr)
        self.pid = self.proc.pid
        self.t_first = None
        self.exit_status = None

    def describe_end(self):
        code = self.proc.returncode
        if code is None:
            return "still running"
        if code < 0:
            return "killed by signal %d (%s)" % (-code, signal.Signals(-code).name)
        return "exit status %d" % code

    def stderr_tail(self, lines=15):
        with open(os.path.join(self.home, "stderr.txt"), errors="replace") as f:
            return "".join(f.readlines()[-lines:])

    def _check_alive(self, what):
        if self.proc.poll() is not None:
            raise ProgramFailed("the receiver ended (%s) %s; its standard error ends:\n%s"
                                % (self.describe_end(), what, self.stderr_tail()))

    def wait_first_audio(self):
        """Seconds from the process start to the first frame in the WAV file."""
        deadline = self.t_start + FIRST_AUDIO_TIMEOUT
        while self.wav.frames() == 0:
            self._check_alive("before it wrote any audio")
            if time.monotonic() > deadline:
                self.kill()
                raise ProgramFailed("no audio within %.0f s of start" % FIRST_AUDIO_TIMEOUT)
            time.sleep(0.002)
        self.t_first = time.monotonic()
        if self.wav.rate != AUDIO_RATE:
            raise ProgramFailed("the WAV file is at %d samples/s, not %d"
                                % (self.wav.rate, AUDIO_RATE))
        return self.t_first - self.t_start

    def sample(self):
        """(monotonic time, CPU seconds, frames, VmRSS KiB, VmHWM KiB) now."""
        self._check_alive("while playing")
        cpu = cpu_seconds(self.pid)
        rss, hwm = memory_kib(self.pid)
        return time.monotonic(), cpu, self.wav.frames(), rss, hwm

    def switches(self):
        """Context switches of all its threads so far."""
        self._check_alive("while playing")
        return context_switches(self.pid)

    def sleep_until(self, t):
        while True:
            self._check_alive("while playing")
            left = t - time.monotonic()
            if left <= 0:
                return
            time.sleep(min(left, 0.5))

    def wait_signal_handlers(self):
        """Waits until the receiver catches SIGTERM.

        The run loop installs its handlers after the flowgraph has started
        and the window is shown, so the first audio can come before them; a
        terminate signal then would end the process by its default action.
        """
        deadline = time.monotonic() + FIRST_AUDIO_TIMEOUT
        while not catches_sigterm(self.pid):
            self._check_alive("before it caught SIGTERM")
            if time.monotonic() > deadline:
                raise ProgramFailed("no SIGTERM handler within %.0f s" % FIRST_AUDIO_TIMEOUT)
            time.sleep(0.002)

    def terminate(self):
        """Sends SIGTERM and waits; returns (seconds to exit, exit status)."""
        self.wait_signal_handlers()
        t = time.monotonic()
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(timeout=EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.kill()
            raise ProgramFailed("the receiver did not end within %.0f s of SIGTERM"
                                % EXIT_TIMEOUT)
        finally:
            self.stdout.close()
            self.stderr.close()
        return time.monotonic() - t, self.proc.returncode

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def stop_cleanly(rx):
    seconds, status = rx.terminate()
    if status != 0:
        raise ProgramFailed("the receiver ended with %s on SIGTERM; its standard error ends:\n%s"
                            % (rx.describe_end(), rx.stderr_tail()))
    return seconds


# --- bench --------------------------------------------------------------------

def measure_start(args, home, settle=0.0):
    """Real-time start to first audio, then stop.

    With settle > 0 the receiver plays on for that long and the result is
    (seconds to first audio, peak RSS in MiB) instead.
    """
    rx = Receiver(args, home, throttle=True)
    try:
        first = rx.wait_first_audio()
        if settle > 0:
            rx.sleep_until(rx.t_first + settle)
            hwm = rx.sample()[4] / 1024
        stop_cleanly(rx)
    finally:
        rx.kill()
    return (first, hwm) if settle > 0 else first


def measure_start_short_buffer(args, home, nperiods=2):
    """Start to first audio with an ALSA buffer of only nperiods periods.

    ALSA's file plugin writes a frame to the file only once a whole ALSA buffer
    more has been played after it, so with the receiver's usual buffer the
    first frame reaches the WAV file some 0.3 s after the receiver has
    played it. A short buffer, set in the home's GNU Radio configuration,
    shows when the first audio leaves the receiver.
    """
    conf = os.path.join(home, ".gnuradio", "config.conf")
    os.makedirs(os.path.dirname(conf), exist_ok=True)
    with open(conf, "w") as f:
        f.write("[audio_alsa]\nnperiods = %d\n" % nperiods)
    try:
        return measure_start(args, home)
    finally:
        os.unlink(conf)


def measure_window(args, home, throttle, seconds, warmup, device=None):
    """Plays, skips warmup seconds after the first audio, then measures a window.

    device: a device string other than the recording's.
    """
    rx = Receiver(args, home, throttle=throttle, device=device)
    try:
        first = rx.wait_first_audio()
        rx.sleep_until(rx.t_first + warmup)
        switches0 = rx.switches()
        t0, cpu0, frames0, _, _ = rx.sample()
        rx.sleep_until(t0 + seconds)
        t1, cpu1, frames1, _, hwm = rx.sample()
        switches1 = rx.switches()
        stop_cleanly(rx)
    finally:
        rx.kill()
    wall = t1 - t0
    audio = (frames1 - frames0) / AUDIO_RATE
    cpu = cpu1 - cpu0
    total_audio = frames1 / AUDIO_RATE
    return {
        "first_audio": first,
        "wall": wall,
        "audio": audio,
        "cpu": cpu,
        "rtf": audio / wall,
        "cpu_per_audio": cpu / audio if audio else float("inf"),
        "cores": cpu / wall,
        "whole_cpu_per_audio": cpu1 / total_audio if total_audio else float("inf"),
        "hwm_mib": hwm / 1024,
        "switches_per_s": (switches1 - switches0) / wall,
    }


def verdict(ok):
    return "meets" if ok else "MISSES"


def measure_reference(args):
    """CPU-seconds per second of audio of the direct-form reference chain.

    The reference plays the same recording through the same chain built from
    stock GNU Radio blocks with direct-form filters and default buffers, with
    no window; it times its own streaming. Median of args.reference_runs.
    The label names the mode ("mono" or "stereo").
    """
    figures = []
    for _ in range(args.reference_runs):
        out = subprocess.run([args.reference, "--iq", args.iq, "--mode", args.label,
                              "--seconds", "%g" % args.reference_seconds],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             timeout=300)
        if out.returncode != 0:
            raise ProgramFailed("the reference chain failed (status %d):\n%s"
                                % (out.returncode, out.stderr[-2000:]))
        values = dict(line.split() for line in out.stdout.splitlines() if line.strip())
        figures.append(float(values["cpu_per_audio_second"]))
    return statistics.median(figures), figures


def run_bench(args):
    home = make_home(args.work)
    label = args.label
    print("== %s (%s, IQ at %d samples/s) ==" % (label, args.mode_word, args.rate), flush=True)

    cold, cold_hwm = measure_start(args, home, settle=args.warmup)
    warm = [measure_start(args, home) for _ in range(args.starts - 1)]
    short = [measure_start_short_buffer(args, home) for _ in range(args.starts - 1)]
    buffer_frames = alsa_buffer_frames(home)[0]
    fast = measure_window(args, home, throttle=False,
                          seconds=args.unthrottled_seconds, warmup=args.warmup)
    live = measure_window(args, home, throttle=True,
                          seconds=args.realtime_seconds, warmup=args.warmup)
    warm.append(live["first_audio"])
    warm_median = statistics.median(warm)
    reference, reference_runs = measure_reference(args)
    ratio = fast["cpu_per_audio"] / reference

    row = "  %-44s %12s   %s"
    print(row % ("unthrottled, CPU-s per s of audio", "%.4f" % fast["cpu_per_audio"],
                 "(over %.1f s of audio; whole run incl. start-up %.4f)"
                 % (fast["audio"], fast["whole_cpu_per_audio"])))
    print(row % ("  direct-form reference, CPU-s per s of audio", "%.4f" % reference,
                 "(stock blocks, default buffers, no window; %.0f s of audio, runs: %s)"
                 % (args.reference_seconds, ", ".join("%.4f" % r for r in reference_runs))))
    ratio_target = ("target <= %.2f: %s" % (args.target_reference_ratio,
                                           verdict(ratio <= args.target_reference_ratio))
                    if args.target_reference_ratio else "(no target)")
    print(row % ("  this receiver / reference", "%.3f" % ratio, ratio_target))
    print(row % ("unthrottled, real-time factor", "%.1f x" % fast["rtf"],
                 "target >= %g x: %s (%.2f cores busy)"
                 % (args.target_rtf, verdict(fast["rtf"] >= args.target_rtf), fast["cores"])))
    print(row % ("real time, CPU (fraction of one core)", "%.3f" % live["cores"],
                 "target <= %g: %s (over %.0f s, window and displays on)"
                 % (args.target_cores, verdict(live["cores"] <= args.target_cores),
                    live["wall"])))
    print(row % ("real time, audio rate", "%.4f x" % live["rtf"],
                 "(seconds of audio per wall second)"))
    print(row % ("start to first audio, warm home (median)", "%.3f s" % warm_median,
                 "target <= 1.0 s: %s (runs: %s)" % (verdict(warm_median <= 1.0),
                                                     ", ".join("%.3f" % s for s in warm))))
    print(row % ("  of which ALSA file plugin hold-back", "%.3f s" % (buffer_frames / AUDIO_RATE),
                 "(one ALSA buffer, %d frames, written out only after the next)" % buffer_frames))
    print(row % ("start to first audio, 2-period ALSA buffer", "%.3f s" % statistics.median(short),
                 "(when the first audio leaves the receiver; runs: %s)"
                 % ", ".join("%.3f" % s for s in short)))
    print(row % ("start to first audio, new home", "%.3f s" % cold,
                 "target <= 1.5 s: %s (FFTW wisdom and GNU Radio prefs made anew)"
                 % verdict(cold <= 1.5)))
    for name, figure in (("real time", live), ("unthrottled", fast)):
        print(row % ("peak RSS (VmHWM), " + name, "%.1f MiB" % figure["hwm_mib"],
                     "target <= 150 MiB: %s" % verdict(figure["hwm_mib"] <= 150)))
    print(row % ("peak RSS (VmHWM), first start in a new home", "%.1f MiB" % cold_hwm,
                 "(includes GNU Radio's one-time probe of its buffer factories)"))
    return 0


# --- sources --------------------------------------------------------------------

class StationServer:
    """One run of the test rtl_tcp server, sending as a dongle does; it serves
    one client and ends when the client leaves."""

    def __init__(self, args, home):
        self.log = open(os.path.join(home, "server-stderr.txt"), "wb")
        mode = "stereo" if args.mode_word == "Stereo" else "mono"
        self.proc = subprocess.Popen(
            [args.server, "--log", os.path.join(home, "commands.log"), "--mode", mode,
             "--pacing", "dongle", "--lifetime", "300", "--station", args.server_station],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self.log, text=True)
        line = self.proc.stdout.readline().strip()
        if not line.isdigit():
            self.stop()
            raise ProgramFailed("the rtl_tcp server did not start (printed %r)" % line)
        self.address = "127.0.0.1:" + line

    def stop(self):
        try:
            self.proc.wait(timeout=EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.proc.stdout.close()
        self.log.close()


def played_tones(home, tones, from_s, to_s):
    """Levels in dBFS of the left and the right programme tone on each channel
    of home/out.wav from from_s to to_s: ((left tone on L, on R), (right tone
    on L, on R)); for one channel the same level stands for both."""
    channels = wav_channels(os.path.join(home, "out.wav"))
    stretch = [c[int(from_s * AUDIO_RATE):int(to_s * AUDIO_RATE)] for c in channels]
    if len(stretch[0]) < (to_s - from_s) * AUDIO_RATE:
        raise ProgramFailed("only %.2f s of audio to analyse" % (len(stretch[0]) / AUDIO_RATE))
    pick = (stretch[0], stretch[-1])
    return tuple(tuple(tone_level_db(c, AUDIO_RATE, tone) for c in pick) for tone in tones)


def measure_source(args, home, device):
    """One real-time window from device (None: the recording) and the levels of
    the tones played in the second after the warm-up."""
    server = StationServer(args, home) if device is not None else None
    try:
        if server:
            device = "rtl_tcp=" + server.address + device
        figure = measure_window(args, home, throttle=True, seconds=args.seconds,
                                warmup=args.warmup, device=device)
    finally:
        if server:
            server.stop()
    figure["tones"] = played_tones(home, args.tones, args.warmup, args.warmup + 1.0)
    return figure


def load_average():
    """The 1, 5 and 15 minute load averages."""
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def spread(values, fmt):
    """Median and range of values, formatted."""
    values = sorted(values)
    return "%s (%s-%s)" % (fmt % statistics.median(values), fmt % values[0], fmt % values[-1])


def run_sources(args):
    """Real-time play from the recording and from the rtl_tcp server, without
    and with a raised payload, round after round."""
    home = make_home(args.work)
    sources = (("recording (file source)", None),
               ("rtl_tcp, dongle pacing", ""),
               ("rtl_tcp, dongle pacing, psize=%d" % args.psize, ",psize=%d" % args.psize))
    print("== %s (%s): real time from the recording and from rtl_tcp, %.0f s windows after "
          "%.0f s, %d rounds; load average %s ==" % (args.label, args.mode_word, args.seconds,
                                                    args.warmup, args.rounds, load_average()),
          flush=True)
    # A first start makes the home's FFTW wisdom and GNU Radio prefs, so that
    # no source pays for them.
    measure_start(args, home)
    figures = {name: [] for name, _ in sources}
    for _ in range(args.rounds):
        for name, device in sources:
            figures[name].append(measure_source(args, home, device))

    row = "  %-42s %-21s %-21s %-22s %s"
    print(row % ("source", "cores (median, range)", "ctx switches/s", "peak RSS, MiB",
                 "first audio, s"))
    cores = {}
    for name, _ in sources:
        runs = figures[name]
        cores[name] = statistics.median(r["cores"] for r in runs)
        print(row % (name, spread([r["cores"] for r in runs], "%.3f"),
                     spread([r["switches_per_s"] for r in runs], "%.0f"),
                     spread([r["hwm_mib"] for r in runs], "%.1f"),
                     spread([r["first_audio"] for r in runs], "%.2f")))
    print("  (load average at the end %s: on a busy machine the threads wake less often and the"
          " figures without psize drop the most)" % load_average())
    recording, plain, raised = (cores[name] for name, _ in sources)
    for what, ratio, target in (("cores, psize / without", raised / plain, args.target_psize_ratio),
                                ("cores, psize / recording", raised / recording,
                                 args.target_recording_ratio)):
        print("  %-42s %.3f   %s" % (what, ratio, "target <= %.2f: %s" % (target, verdict(
            ratio <= target)) if target else "(no target)"))

    # The audio: each round's levels against the same round's recording.
    worst_level = worst_separation = 0.0
    for r_rec, r_net in zip(figures[sources[0][0]], figures[sources[2][0]]):
        (ll_rec, lr_rec), (rl_rec, rr_rec) = r_rec["tones"]
        (ll_net, lr_net), (rl_net, rr_net) = r_net["tones"]
        worst_level = max(worst_level, abs(ll_net - ll_rec), abs(rr_net - rr_rec))
        worst_separation = max(worst_separation, abs((ll_net - lr_net) - (ll_rec - lr_rec)),
                               abs((rr_net - rl_net) - (rr_rec - rl_rec)))
    (ll, lr), (rl, rr) = figures[sources[2][0]][-1]["tones"]
    print("  audio, psize against the recording: %.0f Hz at %.2f dBFS on the left, %.0f Hz at "
          "%.2f dBFS on the right (last round); levels differ by up to %.3f dB, target <= 0.1: %s"
          % (args.tones[0], ll, args.tones[1], rr, worst_level, verdict(worst_level <= 0.1)))
    if args.mode_word == "Stereo":
        print("  separation, psize: %.1f dB left, %.1f dB right (last round); differs from the "
              "recording's by up to %.2f dB" % (ll - lr, rr - rl, worst_separation))
    return 0


# --- soak ---------------------------------------------------------------------

def linear_slope(xs, ys):
    if len(xs) < 2:
        return 0.0
    mx, my = statistics.fmean(xs), statistics.fmean(ys)
    sxx = sum((x - mx) ** 2 for x in xs)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx if sxx else 0.0


def run_soak(args):
    seconds = args.seconds
    warmup = min(60.0, seconds / 4)
    interval = min(5.0, max(1.0, seconds / 20))
    label = args.label
    home = make_home(args.work)
    buffer_frames, period_frames, nperiods = alsa_buffer_frames(home)
    failures = []

    print("== soak %s (%s): %.0f s real time, RSS every %.0f s ==" %
          (label, args.mode_word, seconds, interval), flush=True)
    rx = Receiver(args, home, throttle=True)
    try:
        first = rx.wait_first_audio()
        samples = []
        t_next = rx.t_first
        while True:
            rx.sleep_until(t_next)
            samples.append(rx.sample())
            if samples[-1][0] - rx.t_first >= seconds:
                break
            t_next = min(t_next + interval, rx.t_first + seconds)
        t_stop, _, frames_stop, _, hwm = samples[-1]
        exit_seconds, status = rx.terminate()
    finally:
        rx.kill()
    frames_final = rx.wav.frames()

    # Memory: nothing may grow after the warm-up.
    # (half an interval of slack: a sample is taken a little after its time)
    in_warmup = [s[0] - rx.t_first <= warmup + interval / 2 for s in samples]
    base = [s for s, early in zip(samples, in_warmup) if early][-1]
    after = [s for s, early in zip(samples, in_warmup) if not early]
    base_mib = base[3] / 1024
    allowed_mib = max(args.rss_tolerance_mib, base_mib * args.rss_tolerance_pct / 100)
    peak_after_mib = max((s[3] for s in after), default=base[3]) / 1024
    slope = linear_slope([(s[0] - rx.t_first) / 60 for s in after], [s[3] / 1024 for s in after])
    rss_ok = peak_after_mib <= base_mib + allowed_mib
    print("  RSS at %.0f s: %.1f MiB; highest after it: %.1f MiB (+%.1f, allowed +%.1f = "
          "max(%.0f MiB, %.0f%%)); trend %+.2f MiB/min; VmHWM %.1f MiB: %s"
          % (base[0] - rx.t_first, base_mib, peak_after_mib, peak_after_mib - base_mib,
             allowed_mib, args.rss_tolerance_mib, args.rss_tolerance_pct, slope,
             hwm / 1024, "ok" if rss_ok else "FAIL"))
    if not rss_ok:
        failures.append("RSS grew after the warm-up")

    # Audio: frames written track the wall clock from the first audio on.
    elapsed = t_stop - rx.t_first
    expected = elapsed * AUDIO_RATE
    deviation = frames_stop - expected
    worst = max((abs(s[2] - (s[0] - rx.t_first) * AUDIO_RATE) for s in samples), default=0)
    audio_ok = abs(deviation) <= buffer_frames
    print("  audio: %d frames in %.3f s from first audio to stop, expected %.0f: "
          "%+.0f frames (%+.4f s); allowed +-%d (one ALSA buffer, %d periods of %d); "
          "worst during the run %.0f: %s"
          % (frames_stop, elapsed, expected, deviation, deviation / AUDIO_RATE, buffer_frames,
             nperiods, period_frames, worst, "ok" if audio_ok else "FAIL"))
    if not audio_ok:
        failures.append("audio written does not match the elapsed time")

    exit_ok = status == 0
    to_exit = frames_final - (elapsed + exit_seconds) * AUDIO_RATE
    print("  SIGTERM: %s after %.3f s; first audio %.3f s after start; %d frames in the file "
          "at the end (%+.0f against the time from first audio to exit): %s"
          % (rx.describe_end(), exit_seconds, first, frames_final, to_exit,
             "ok" if exit_ok else "FAIL"))
    if not exit_ok:
        failures.append("no clean exit on SIGTERM (%s)" % rx.describe_end())
        sys.stdout.write(rx.stderr_tail())

    print("  %s: %s" % (label, "PASS" if not failures else "FAIL: " + "; ".join(failures)),
          flush=True)
    return 0 if not failures else 1


# --- command line ---------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    for name in ("bench", "sources", "soak"):
        p = sub.add_parser(name)
        p.add_argument("--program", required=True, help="the quelvin_tuner executable")
        p.add_argument("--iq", required=True, help="complex float32 recording")
        p.add_argument("--rate", type=int, required=True, help="its sample rate")
        p.add_argument("--mode-word", required=True, help="third argument of the receiver")
        p.add_argument("--label", required=True)
        p.add_argument("--work", required=True, help="directory for the private homes")
    b = sub.choices["bench"]
    b.add_argument("--starts", type=int, default=3, help="real-time starts timed (first cold)")
    b.add_argument("--warmup", type=float, default=2.0, help="seconds skipped after first audio")
    b.add_argument("--unthrottled-seconds", type=float, default=10.0)
    b.add_argument("--realtime-seconds", type=float, default=30.0)
    b.add_argument("--reference", required=True, help="the reference_receiver executable")
    b.add_argument("--reference-seconds", type=float, default=30.0,
                   help="seconds of audio the reference chain makes per run")
    b.add_argument("--reference-runs", type=int, default=3)
    b.add_argument("--target-rtf", type=float, required=True,
                   help="real-time factor unthrottled, at least")
    b.add_argument("--target-cores", type=float, required=True,
                   help="cores while playing in real time, at most")
    b.add_argument("--target-reference-ratio", type=float, default=0.0,
                   help="CPU per audio second against the reference's, at most (0: none)")
    n = sub.choices["sources"]
    n.add_argument("--server", required=True, help="the rtl_tcp_server executable")
    n.add_argument("--server-station", required=True,
                   help="the recording's station for the server, at freq=80000000")
    n.add_argument("--tones", type=lambda t: [float(x) for x in t.split(",")], required=True,
                   help="LEFT,RIGHT: the programme tones of the station, Hz")
    n.add_argument("--psize", type=int, default=1048576, help="the raised payload, bytes")
    n.add_argument("--rounds", type=int, default=3)
    n.add_argument("--seconds", type=float, default=10.0)
    n.add_argument("--warmup", type=float, default=2.0, help="seconds skipped after first audio")
    n.add_argument("--target-psize-ratio", type=float, default=0.0,
                   help="cores with the raised payload against without, at most (0: none)")
    n.add_argument("--target-recording-ratio", type=float, default=0.0,
                   help="cores with the raised payload against the recording's, at most (0: none)")
    s = sub.choices["soak"]
    s.add_argument("--seconds", type=float, default=600.0)
    s.add_argument("--rss-tolerance-mib", type=float, default=4.0)
    s.add_argument("--rss-tolerance-pct", type=float, default=5.0)
    args = parser.parse_args()
    # A terminate signal unwinds like an exception, so the receiver is killed on the way out.
    signal.signal(signal.SIGTERM, lambda signo, frame: sys.exit(128 + signo))
    try:
        commands = {"bench": run_bench, "sources": run_sources, "soak": run_soak}
        return commands[args.command](args)
    except ProgramFailed as e:
        print("  %s: the receiver failed: %s" % (args.label, e), flush=True)
        return 2


if __name__ == "__main__":
    sys.exit(main())

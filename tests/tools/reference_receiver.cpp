// Plays an IQ recording through the direct-form reference chain of one mode
// (stock GNU Radio blocks, default buffers, no window) as fast as it runs,
// and prints the CPU time the streaming took per second of audio made. The
// benchmark sets it beside the receiver's own figure.

#include "reference_chain.h"
#include "tool_options.h"

#include <gnuradio/blocks/file_source.h>
#include <gnuradio/blocks/head.h>
#include <gnuradio/blocks/null_sink.h>
#include <gnuradio/gr_complex.h>
#include <gnuradio/top_block.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

const char* const usage =
    "usage: reference_receiver --iq FILE --mode mono|stereo --seconds S\n"
    "Plays S seconds of the recording (repeated as needed) and prints\n"
    "audio_seconds, cpu_seconds and cpu_per_audio_second, one per line.\n";

// User and system time of the whole process, across its threads. GNU Radio runs blocks in threads
// of their own, so the figure can grow faster than the wall clock.
double cpu_seconds_now()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

kvq::reference_mode parse_mode(const std::string& text)
{
    if (text == "mono")
        return kvq::reference_mode::mono;
    if (text == "stereo")
        return kvq::reference_mode::stereo;
    throw std::invalid_argument("--mode must be mono or stereo, not \"" + text + "\"");
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const kvq::tool_options o(argc, argv, { "--iq", "--mode", "--seconds" });
        const std::string iq = o.text("--iq");
        if (iq.empty())
            throw std::invalid_argument("--iq is required");
        const kvq::reference_mode mode = parse_mode(o.text("--mode"));
        const double seconds = o.number("--seconds", 0.0);
        // Written as a negation so that NaN is refused too.
        if (!(seconds > 0.0))
            throw std::invalid_argument("--seconds must be above 0");

        auto tb = gr::make_top_block("reference_receiver");
        // The last argument repeats the file, so a recording shorter than the requested time is
        // enough.
        auto source = gr::blocks::file_source::make(sizeof(gr_complex), iq.c_str(), true);
        const auto samples =
            static_cast<std::uint64_t>(std::llround(seconds * kvq::reference_source_rate(mode)));
        // Ends the run: the repeating source never finishes, so without this limit tb->run() would
        // not return. Ten seconds in stereo are 10,240,000 samples.
        auto head = gr::blocks::head::make(sizeof(gr_complex), samples);
        tb->connect(source, 0, head, 0);
        // The chain hangs behind head, not the source. Each returned channel needs a sink, since
        // GNU Radio refuses to start a flowgraph with an open stream output.
        for (const auto& channel : kvq::connect_reference_chain(tb, head, mode))
            tb->connect(channel, 0, gr::blocks::null_sink::make(sizeof(float)), 0);

        // Read after the graph is built, so designing the filters is not counted.
        const double before = cpu_seconds_now();
        tb->run();
        const double cpu = cpu_seconds_now() - before;
        // 0.5 s of CPU time for 10 s of audio prints 0.05000 in the last line.
        std::printf("audio_seconds %.3f\ncpu_seconds %.4f\ncpu_per_audio_second %.5f\n", seconds,
                    cpu, cpu / seconds);
        return EXIT_SUCCESS;
    } catch (const std::exception& e) {
        std::cerr << "reference_receiver: " << e.what() << "\n" << usage;
        return 2;
    }
}

/*
 * Turns complex radio samples into instantaneous frequency, scaled so that full deviation reads
 * 1.0. The file and vector variants only wrap their input in a source block; the shared function
 * builds a flowgraph, runs it to completion and returns what the sink collected.
 */
#include "discriminator.h"

#include "fm_station_model.h"

#include <gnuradio/analog/quadrature_demod_cf.h>
#include <gnuradio/blocks/file_source.h>
#include <gnuradio/blocks/head.h>
#include <gnuradio/blocks/vector_sink.h>
#include <gnuradio/blocks/vector_source.h>
#include <gnuradio/filter/firdes.h>
#include <gnuradio/filter/freq_xlating_fir_filter.h>
#include <gnuradio/top_block.h>

#include <cmath>

namespace kvq {

std::vector<float> discriminate(gr::basic_block_sptr source, double rate, double centre,
                                int decimation, std::uint64_t max_samples)
{
    const double out_rate = rate / decimation;
    auto tb = gr::make_top_block("discriminate");
    // A carrier off by the full deviation turns 2 pi fm_full_deviation / out_rate radians per
    // sample; this gain is the inverse. It uses the decimated rate, since the demodulator sits
    // behind the channel filter.
    auto demod = gr::analog::quadrature_demod_cf::make(
        static_cast<float>(out_rate / (2.0 * M_PI * fm_full_deviation)));
    auto sink = gr::blocks::vector_sink_f::make();
    // The limit counts input samples, before decimation. Zero means no limit, so the source must
    // then end by itself or run() does not return.
    if (max_samples > 0) {
        auto head = gr::blocks::head::make(sizeof(gr_complex), max_samples);
        tb->connect(source, 0, head, 0);
        source = head;
    }
    if (centre == 0.0 && decimation == 1) {
        tb->connect(source, 0, demod, 0);
    } else {
        // Wide enough for a stereo station's Carson bandwidth.
        auto channel = gr::filter::freq_xlating_fir_filter_ccf::make(
            decimation, gr::filter::firdes::low_pass(1.0, rate, 130e3, 40e3), centre, rate);
        tb->connect(source, 0, channel, 0);
        tb->connect(channel, 0, demod, 0);
    }
    tb->connect(demod, 0, sink, 0);
    tb->run();
    // The discriminator's first output compares the first sample with the
    // zeros before it; output n + 1 then holds the step from input n to n + 1.
    std::vector<float> steps = sink->data();
    // Erasing from an empty vector is undefined, hence the check.
    if (!steps.empty())
        steps.erase(steps.begin());
    return steps;
}

std::vector<float> discriminate_file(const std::string& path, double rate, double centre,
                                     int decimation)
{
    // The false turns off repeating, so the flowgraph finishes at the end of the file.
    return discriminate(gr::blocks::file_source::make(sizeof(gr_complex), path.c_str(), false),
                        rate, centre, decimation);
}

std::vector<float> discriminate_samples(const std::vector<std::complex<float>>& samples,
                                        double rate, double centre, int decimation)
{
    return discriminate(gr::blocks::vector_source_c::make(samples), rate, centre, decimation);
}

} // namespace kvq

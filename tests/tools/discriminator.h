#ifndef KVQ_TESTS_TOOLS_DISCRIMINATOR_H
#define KVQ_TESTS_TOOLS_DISCRIMINATOR_H

#include <gnuradio/basic_block.h>

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace kvq {

/// Runs source (complex samples at rate) through stock GNU Radio blocks:
/// with centre 0 and decimation 1 straight into a quadrature discriminator,
/// otherwise first a frequency-translating channel filter to centre Hz. The
/// result is the instantaneous frequency as a fraction of 75 kHz, at
/// rate / decimation; without the filter, element n is the phase step from
/// input sample n to n + 1. max_samples > 0 ends the run after that many
/// input samples, for a source that never ends.
std::vector<float> discriminate(gr::basic_block_sptr source, double rate, double centre,
                                int decimation, std::uint64_t max_samples = 0);

/// discriminate() of a complex64 IQ file.
std::vector<float> discriminate_file(const std::string& path, double rate, double centre,
                                     int decimation);

/// discriminate() of samples in memory.
std::vector<float> discriminate_samples(const std::vector<std::complex<float>>& samples,
                                        double rate, double centre, int decimation);

} // namespace kvq

#endif

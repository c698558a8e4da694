#ifndef KVQ_TESTS_TOOLS_REFERENCE_CHAIN_H
#define KVQ_TESTS_TOOLS_REFERENCE_CHAIN_H

// The receivers' signal chains rebuilt from stock GNU Radio blocks in their
// plainest form: direct-form FIR filters (fir_filter_*), the library's default
// buffers, no displays. The receivers must compute the same audio; the
// benchmark measures what their faster forms save against these.

#include <gnuradio/basic_block.h>
#include <gnuradio/top_block.h>

#include <vector>

namespace kvq {

enum class reference_mode { mono, stereo };

//! The radio sample rate each chain expects.
double reference_source_rate(reference_mode mode);

/*!
 * \brief Connects the chain of \p mode in \p tb behind \p source (complex
 * samples at reference_source_rate()) and returns its volume stages at volume
 * 50, one per audio channel (left, right in stereo), each with one float
 * output at 48,000 samples per second for the caller to connect.
 */
std::vector<gr::basic_block_sptr>
connect_reference_chain(const gr::top_block_sptr& tb, const gr::basic_block_sptr& source,
                        reference_mode mode);

} // namespace kvq

#endif

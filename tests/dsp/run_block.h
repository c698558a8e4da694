#ifndef KVQ_TESTS_DSP_RUN_BLOCK_H
#define KVQ_TESTS_DSP_RUN_BLOCK_H

#include <gnuradio/blocks/vector_sink.h>
#include <gnuradio/blocks/vector_source.h>
#include <gnuradio/gr_complex.h>
#include <gnuradio/top_block.h>

#include <type_traits>
#include <vector>

namespace kvq::test {

//! Plays \p input (floats or complex samples) through \p block, a block with
//! one input and one float output, in a flowgraph of its own, and returns all
//! that the block puts out once the input has run out.
template <typename Item>
std::vector<float> run_through(const gr::basic_block_sptr& block, const std::vector<Item>& input)
{
    static_assert(std::is_same_v<Item, float> || std::is_same_v<Item, gr_complex>);
    auto tb = gr::make_top_block("run_through");
    gr::basic_block_sptr src;
    if constexpr (std::is_same_v<Item, float>)
        src = gr::blocks::vector_source_f::make(input);
    else
        src = gr::blocks::vector_source_c::make(input);
    auto sink = gr::blocks::vector_sink_f::make();
    tb->connect(src, 0, block, 0);
    tb->connect(block, 0, sink, 0);
    tb->run();
    return sink->data();
}

} // namespace kvq::test

#endif

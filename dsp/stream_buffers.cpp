/*
 * Sizes a stream buffer by rounding on a logarithmic scale, never below 8192 items.
 */
#include "dsp/stream_buffers.h"

#include <cmath>

namespace kvq {

int rate_buffer_items(double rate)
{
    const int smallest = 8192;
    const double wanted = rate / 16.0;
    if (!(wanted > smallest))
        return smallest;
    // A rate of 384000 makes wanted 24000, whose log2 of about 14.55 rounds to 15: 32768 items.
    return 1 << static_cast<int>(std::lround(std::log2(wanted)));
}

} // namespace kvq

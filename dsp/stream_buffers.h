#ifndef KVQ_DSP_STREAM_BUFFERS_H
#define KVQ_DSP_STREAM_BUFFERS_H

namespace kvq {

/*!
 * \brief Output buffer size, in items, for a block that produces \p rate items
 * per second: the power of two nearest to rate / 16 (at least 8192, GNU Radio's
 * usual size for float streams).
 *
 * With GNU Radio's default buffers a block at the radio's rate is woken some
 * hundred times more often than the audio needs, and the wake-ups, not the
 * arithmetic, then take most of the CPU. A sixteenth of a second per buffer
 * lets each call move tens of thousands of items, while the first audio is
 * delayed by no more than a buffer's worth of input (62.5 ms).
 */
int rate_buffer_items(double rate);

} // namespace kvq

#endif

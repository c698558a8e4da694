#ifndef KVQ_DSP_RATIONAL_RESAMPLER_FFF_H
#define KVQ_DSP_RATIONAL_RESAMPLER_FFF_H

#include <gnuradio/fft/window.h>
#include <gnuradio/filter/rational_resampler.h>
#include <gnuradio/hier_block2.h>

#include <memory>
#include <optional>
#include <vector>

namespace kvq {

//! The arguments of gr::filter::firdes::low_pass for a resampler's filter.
struct resampler_low_pass_args {
    double gain;
    double sampling_freq;
    double cutoff_freq;
    double transition_width;
    gr::fft::window::win_type window;
    double beta;
};

//! Greatest common divisor of \p a and \p b (Euclid).
int gcd(int a, int b);

/*!
 * \brief The low-pass for resampling by \p interpolation / \p decimation,
 * passing up to \p fractional_bw of the lower of the input and output rates.
 * It runs at interpolation times the input rate with pass-band gain
 * \p interpolation; frequencies are in units of the input rate.
 * \throws std::invalid_argument unless 0 < \p fractional_bw < 0.5.
 */
resampler_low_pass_args resampler_filter_args(int interpolation, int decimation, double fractional_bw);

//! Taps of the filter that resampler_filter_args() describes.
std::vector<float> design_filter(int interpolation, int decimation, double fractional_bw);

/*!
 * \brief Float resampler by the ratio \p interpolation / \p decimation around
 * GNU Radio's polyphase rational resampler.
 *
 * Without \p taps the ratio is reduced to lowest terms and the filter designed
 * by design_filter() with \p fractional_bw (0.4 if not given); given taps are
 * used as they are, with the ratio unreduced.
 */
class rational_resampler_fff : public gr::hier_block2
{
public:
    using sptr = std::shared_ptr<rational_resampler_fff>;

    /*!
     * \throws std::invalid_argument when \p interpolation or \p decimation is
     * below 1, or, without \p taps, when \p fractional_bw is outside (0, 0.5).
     */
    static sptr make(int interpolation,
                     int decimation,
                     std::optional<std::vector<float>> taps = std::nullopt,
                     std::optional<double> fractional_bw = std::nullopt);

    //! Use make(); public only for GNU Radio's block factory.
    rational_resampler_fff(unsigned interpolation, unsigned decimation, const std::vector<float>& taps);

    unsigned interpolation() const { return rational_resampler_fff_0->interpolation(); }
    unsigned decimation() const { return rational_resampler_fff_0->decimation(); }
    std::vector<float> taps() const { return rational_resampler_fff_0->taps(); }

private:
    gr::filter::rational_resampler_fff::sptr rational_resampler_fff_0;
};

} // namespace kvq

#endif

#ifndef KVQ_DSP_FM_DEEMPH_H
#define KVQ_DSP_FM_DEEMPH_H

#include <gnuradio/filter/iir_filter_ffd.h>
#include <gnuradio/hier_block2.h>

#include <memory>
#include <vector>

namespace kvq {

//! Coefficients of the first-order de-emphasis low-pass
//! H(z) = b0 (1 + z^-1) / (1 - p1 z^-1).
struct deemph_coefficients {
    double b0;                 //!< gain of both feed-forward taps
    double p1;                 //!< pole
    std::vector<double> fftaps; //!< feed-forward taps [b0, b0]
    std::vector<double> fbtaps; //!< feedback taps [1, -p1], subtracted from the output
};

//! De-emphasis with time constant \p tau seconds at \p fs samples per second,
//! by the bilinear transform with the corner prewarped to 1/tau rad/s.
deemph_coefficients fm_deemph_design(double fs, double tau);

/*!
 * \brief FM de-emphasis filter: a first-order IIR low-pass whose corner is
 * given as a time constant. Float in, float out, at the input rate; its
 * output buffer is sized for that rate (rate_buffer_items()).
 */
class fm_deemph : public gr::hier_block2
{
public:
    using sptr = std::shared_ptr<fm_deemph>;

    static sptr make(double fs, double tau = 7.5e-5);

    //! Use make(); public only for GNU Radio's block factory.
    fm_deemph(double fs, double tau);

private:
    gr::filter::iir_filter_ffd::sptr iir_filter_ffd_0;
};

} // namespace kvq

#endif

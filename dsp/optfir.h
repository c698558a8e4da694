#ifndef KVQ_DSP_OPTFIR_H
#define KVQ_DSP_OPTFIR_H

#include <vector>

//! Equiripple (Parks-McClellan) FIR design from band edges, ripple and attenuation.
namespace kvq::optfir {

//! A band description as the Parks-McClellan routine takes it.
struct remez_bands {
    int n;                          //!< filter order
    std::vector<double> edges;      //!< band edges as fractions of Nyquist, two per band
    std::vector<double> amplitudes; //!< desired amplitude at each edge
    std::vector<double> weights;    //!< error weight per band
};

//! Linear pass-band deviation for a peak-to-peak ripple of \p ripple_db dB.
double passband_ripple_to_dev(double ripple_db);

//! Linear stop-band deviation for an attenuation of \p atten_db dB.
double stopband_atten_to_dev(double atten_db);

/*!
 * \brief Length estimate of a low-pass with transition band \p freq1 to
 * \p freq2 (fractions of the sample rate) and deviations \p delta_p, \p delta_s.
 * The estimate is a real number; it is not made whole.
 */
double lporder(double freq1, double freq2, double delta_p, double delta_s);

//! The order for a length estimate \p length: the next whole number not below
//! it, less one.
int order_from_length(double length);

/*!
 * \brief Estimates the order and builds the band description of an
 * equiripple filter.
 * \param fcuts transition-band edges in the units of \p fsamp, two per transition
 * \param mags desired amplitude per band
 * \param devs allowed deviation per band
 * \param fsamp sample rate; the default 2 takes \p fcuts as fractions of Nyquist
 * \throws std::invalid_argument when the list lengths do not fit together or
 * there are fewer than two bands.
 */
remez_bands remezord(const std::vector<double>& fcuts, const std::vector<double>& mags,
                     const std::vector<double>& devs, double fsamp = 2.0);

//! The order (estimate plus \p nextra_taps) and band description that
//! low_pass() hands to the Parks-McClellan routine.
remez_bands low_pass_design(double gain, double Fs, double freq1, double freq2,
                            double passband_ripple_db, double stopband_atten_db, int nextra_taps = 2);

/*!
 * \brief Equiripple low-pass taps: pass band to \p freq1 with gain \p gain,
 * stop band from \p freq2, at sample rate \p Fs.
 * \throws whatever gr::filter::pm_remez throws.
 */
std::vector<double> low_pass(double gain, double Fs, double freq1, double freq2,
                             double passband_ripple_db, double stopband_atten_db, int nextra_taps = 2);

} // namespace kvq::optfir

#endif

#ifndef KVQ_TESTS_TOOLS_FM_RECORDING_H
#define KVQ_TESTS_TOOLS_FM_RECORDING_H

#include "fm_station_model.h"

#include <complex>
#include <string>
#include <vector>

namespace kvq {

/// Number of samples in a recording of the given length, rounded to the
/// nearest sample.
std::size_t recording_samples(double rate, double seconds);

/// A recording of the stations around centre 0 Hz (each carrier is its
/// offset), at unit scale.
std::vector<std::complex<float>> synthesize_recording(const std::vector<fm_station>& stations,
                                                      double rate, double seconds);

/// Writes samples as interleaved little-endian float32 I,Q pairs, the
/// complex64 file format of GNU Radio's file source.
void write_iq_file(const std::string& path, const std::vector<std::complex<float>>& samples);

/// Writes a recording of the stations to path; returns the samples written.
std::size_t write_fm_recording(const std::string& path,
                               const std::vector<fm_station>& stations, double rate,
                               double seconds);

/// Writes a recording of the stations (parse_station texts) to path and
/// returns the gr-osmosdr device argument that plays it in a loop in real
/// time as a front end tuned to 80 MHz.
std::string record_station_device(const std::string& path,
                                  const std::vector<std::string>& stations, double rate,
                                  double seconds);

} // namespace kvq

#endif

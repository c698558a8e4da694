#ifndef KVQ_TUNER_H
#define KVQ_TUNER_H

#include <string>

namespace kvq {

//! The three command-line values, kept as given: the start frequency in MHz,
//! the gr-osmosdr device argument and the mode word.
extern std::string FREQ;
extern std::string DEV_ARG;
extern std::string STEREO;

/*!
 * \brief The entry point: X11 thread support, the argument check, the echo and
 * mode lines, then the mono or the stereo receiver.
 * \return the process's exit status: 2 after a usage error, 1 when the
 *         receiver cannot be built or started, 0 after a run. A run whose
 *         flowgraph does not stop in time ends the process with status 1
 *         without returning here.
 */
int kvq_tuner(int argc, char** argv);

} // namespace kvq

#endif

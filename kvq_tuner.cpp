#include "kvq_tuner.h"
namespace kvq { std::string FREQ, DEV_ARG, STEREO; int kvq_tuner(int, char**) { return 0; } }

#ifndef KVQ_TESTS_TOOLS_HARNESS_H
#define KVQ_TESTS_TOOLS_HARNESS_H

// The end-to-end test harness: run a program in a private home whose sound
// output goes to a WAV file, read that file, and measure the tones in it.

#include "program_run.h"
#include "rtl_tcp_run.h"
#include "test_home.h"
#include "tone_analysis.h"
#include "wav_reader.h"

#endif

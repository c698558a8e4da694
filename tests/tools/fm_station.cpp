// Writes an IQ recording of synthetic FM broadcast stations, as GNU Radio's
// file source (and gr-osmosdr's "file=" source) reads it.

#include "fm_recording.h"
#include "fm_station_model.h"
#include "tool_options.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* const usage =
    "usage: fm_station --out FILE --rate SAMPLES_PER_S --seconds S [--mode mono|stereo]\n"
    "                  --station offset=HZ,left=HZ,right=HZ,level=X[,left_level=X]\n"
    "                            [,right_level=X][,mode=mono|stereo][,amp=X] ...\n"
    "A tone frequency of 0 is silence; level is the tone amplitude as a fraction\n"
    "of the 75 kHz deviation. --station may be repeated; the stations are summed.\n";

} // namespace

int main(int argc, char** argv)
{
    // Errors thrown below, whether from the options, the station texts or the writing, end in the
    // handler with a message, the usage text and exit status 2.
    try {
        const kvq::tool_options o(argc, argv, { "--out", "--rate", "--seconds", "--mode", "--station" });
        const std::string out = o.text("--out");
        if (out.empty() || o.all("--station").empty())
            throw std::invalid_argument("--out and at least one --station are required");
        // The fallback of 0 for the rate and for the length is refused by recording_samples, so
        // leaving out either option ends in an error and not in an empty file.
        const double rate = o.number("--rate", 0.0);
        std::vector<kvq::fm_station> stations;
        // parse_station lets a later field win, so the mode put in front is a default: with --mode
        // stereo, a station text containing mode=mono is still mono.
        for (const std::string& text : o.all("--station"))
            stations.push_back(kvq::parse_station("mode=" + o.text("--mode", "mono") + "," + text));
        const std::size_t n = kvq::write_fm_recording(out, stations, rate, o.number("--seconds", 0.0));
        std::cout << "wrote " << n << " samples to " << out << "\n";
        // Uses the count really written, after rounding. A recording that does not loop is still
        // valid, so this warns and the exit status stays 0.
        if (!kvq::loops_seamlessly(stations, rate, n))
            std::cerr << "fm_station: warning: the tones or carriers do not complete whole "
                         "cycles in the recording, so a repeating file source clicks at "
                         "each loop\n";
        return EXIT_SUCCESS;
    } catch (const std::exception& e) {
        std::cerr << "fm_station: " << e.what() << "\n" << usage;
        return 2;
    }
}

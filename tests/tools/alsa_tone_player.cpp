// Plays a sine tone through GNU Radio's default audio sink, so a test can
// check what reaches the sound output: signal source -> head -> audio sink.
// usage: alsa_tone_player SECONDS FREQ AMPLITUDE
// SECONDS 0 plays until killed, through a throttle in place of the head,
// since ALSA's null device takes samples as fast as they come.

#include <gnuradio/analog/sig_source.h>
#include <gnuradio/audio/sink.h>
#include <gnuradio/blocks/head.h>
#include <gnuradio/blocks/throttle.h>
#include <gnuradio/top_block.h>

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: alsa_tone_player SECONDS FREQ AMPLITUDE\n";
        return 2;
    }
    constexpr int rate = 48000;
    const double seconds = std::stod(argv[1]);
    const double freq = std::stod(argv[2]);
    const float amplitude = std::stof(argv[3]);

    auto tb = gr::make_top_block("alsa_tone_player");
    auto source = gr::analog::sig_source_f::make(rate, gr::analog::GR_SIN_WAVE, freq, amplitude);
    auto sink = gr::audio::sink::make(rate, "", true);
    if (seconds > 0.0) {
        auto head = gr::blocks::head::make(sizeof(float), static_cast<std::uint64_t>(seconds * rate));
        tb->connect(source, 0, head, 0);
        tb->connect(head, 0, sink, 0);
    } else {
        auto throttle = gr::blocks::throttle::make(sizeof(float), rate);
        tb->connect(source, 0, throttle, 0);
        tb->connect(throttle, 0, sink, 0);
    }
    std::cout << "playing" << std::endl;
    tb->run();
    std::cout << "done" << std::endl;
    return EXIT_SUCCESS;
}

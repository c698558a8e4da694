#include "kvq_tuner.h"

#include "app/library_log.h"
#include "app/run_loop.h"

#include <exception>
#include <iostream>

#ifdef __linux__
#include <dlfcn.h>
#endif

namespace kvq {

std::string FREQ;
std::string DEV_ARG;
std::string STEREO;

namespace {

// Xlib must be told before any other Xlib call that several threads will use it:
// the display sinks draw from GNU Radio's threads' data through Qt. The library
// is loaded at run time so that the program also starts where it is missing.
void init_x11_threads()
{
#ifdef __linux__
    void* lib = dlopen("libX11.so", RTLD_NOW | RTLD_GLOBAL);
    void* sym = lib ? dlsym(lib, "XInitThreads") : nullptr;
    if (!sym) {
        std::cout << "Warning: failed to XInitThreads()" << std::endl;
        return;
    }
    reinterpret_cast<int (*)()>(sym)();
#endif
}

} // namespace

int kvq_tuner(int argc, char** argv)
{
    init_x11_threads();

    if (argc != 4) {
        std::cout << "Option Error!\n"
                  << "$ quelvin_tuner.exe <Freq.> <device arg.> <Stereo mode>" << std::endl;
        return 2;
    }
    std::cout << argv[1] << ' ' << argv[2] << ' ' << argv[3] << std::endl;

    FREQ = argv[1];
    DEV_ARG = argv[2];
    STEREO = argv[3];

    route_library_log();
    try {
        if (STEREO == "Stereo") {
            std::cout << "ステレオモードで起動します" << std::endl;
            main_stereo(argc, argv);
        } else {
            std::cout << "モノラルモードで起動します" << std::endl;
            main_mono(argc, argv);
        }
    } catch (const std::exception& e) {
        std::cerr << "quelvin_tuner: error: " << failure_text(e.what()) << std::endl;
        return 1;
    } catch (...) {
        // Not a standard exception: there is no text to show, but no abort either.
        std::cerr << "quelvin_tuner: error: the receiver failed to start (an error without a message)"
                  << std::endl;
        return 1;
    }
    return 0;
}

} // namespace kvq

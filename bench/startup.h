#pragma once

// Start-up time and peak memory of whole programs, each run as a child process on the same
// display as the benchmarks.

#include <string>
#include <vector>

namespace meteorkeys::bench {

struct ProgramFigures {
    std::string name;
    int runs = 0;                // runs that reached their first frame
    double firstFrameMs = 0.0;   // median, from fork to the return of the first present
    double peakMegabytes = 0.0;  // median VmHWM once settled
};

struct StartupCase {
    std::string name;
    std::string binary;
    bool pressReturn = false;  // leave the menu for a new game after the first frame
};

// Runs every case `runs` times, the cases taking turns so that a slow patch of the machine
// falls on all of them alike. `settleSeconds` is how long each keeps running before its peak
// memory is read and it is asked to quit with SIGTERM (which SDL turns into a quit event).
std::vector<ProgramFigures> measureStartup(const std::vector<StartupCase>& cases,
                                           const std::string& probeLibrary, int runs,
                                           double settleSeconds);

}  // namespace meteorkeys::bench

/*
 * Measures how long programs take to show their first frame and how much memory they reach, by
 * running them as child processes. For each run runOnce forks, starts the program with the probe
 * library preloaded, and polls for the file in which the probe leaves the time of the first
 * present. It then lets the program settle, reads its peak from /proc while the process still
 * exists, and stops it. measureStartup repeats this over all cases and reduces the good runs to
 * medians.
 */
#include "startup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include "stats.h"

namespace meteorkeys::bench {

namespace {

// The other figures count only when ok is true; the early returns of runOnce leave it false.
struct RunFigures {
    bool ok = false;
    double firstFrameMs = 0.0;
    double peakMegabytes = 0.0;
};

// The probe stamps the first frame with this same clock, which all processes on the machine share,
// so the two readings can be subtracted.
long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// VmHWM, the resident set's high-water mark, in megabytes; negative when unreadable.
double peakResidentMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            // Skips the six characters of the label; the extraction passes over the blanks and
            // stops before the unit. A value of 51200 kB gives 50.0.
            std::istringstream fields(line.substr(6));
            double kilobytes = 0.0;
            fields >> kilobytes;
            return kilobytes / 1024.0;
        }
    }
    return -1.0;
}

// With WNOHANG, waitpid returns 0 at once while the child runs; after it has ended, the same call
// collects its exit status.
bool stillRunning(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// Gives the program 500 waits of 10 ms, about five seconds, to quit by itself. SIGKILL cannot be
// caught, so the last waitpid may block.
void stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

RunFigures runOnce(const StartupCase& startupCase, const std::string& probeLibrary,
                   double settleSeconds, int index) {
    const std::string probeFile =
        "/tmp/meteorkeys-bench-probe-" + std::to_string(getpid()) + "-" + std::to_string(index);
    // A file left under this name would be taken for this run's first frame.
    std::remove(probeFile.c_str());

    const long long start = monotonicNanoseconds();
    const pid_t pid = fork();
    if (pid < 0) {
        return {};
    }
    if (pid == 0) {
        // Set after the fork, so only the child's environment changes.
        setenv("LD_PRELOAD", probeLibrary.c_str(), 1);
        setenv("PRESENT_PROBE_FILE", probeFile.c_str(), 1);
        if (startupCase.pressReturn) {
            setenv("PRESENT_PROBE_RETURN", "1", 1);
        } else {
            // The variable may be inherited, and the probe looks only at whether it is set.
            unsetenv("PRESENT_PROBE_RETURN");
        }
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
        }
        execl(startupCase.binary.c_str(), startupCase.binary.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit ends the child without flushing the stdio buffers
        // copied from the parent.
        _exit(127);
    }

    RunFigures figures;
    long long firstFrame = 0;
    for (int i = 0; i < 60000 && firstFrame == 0; ++i) {
        // Opened anew each round, because the probe renames the finished file into place. At 500
        // microseconds a round, 60000 rounds wait at least 30 seconds.
        std::ifstream file(probeFile);
        if (file >> firstFrame) {
            break;
        }
        firstFrame = 0;
        if (!stillRunning(pid)) {
            std::remove(probeFile.c_str());
            return figures;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (firstFrame == 0) {
        stop(pid);
        return figures;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
    figures.peakMegabytes = peakResidentMegabytes(pid);
    figures.ok = stillRunning(pid) && figures.peakMegabytes > 0.0;
    figures.firstFrameMs = static_cast<double>(firstFrame - start) / 1e6;
    stop(pid);
    std::remove(probeFile.c_str());
    return figures;
}

}  // namespace

std::vector<ProgramFigures> measureStartup(const std::vector<StartupCase>& cases,
                                           const std::string& probeLibrary, int runs,
                                           double settleSeconds) {
    std::vector<std::vector<double>> times(cases.size());
    std::vector<std::vector<double>> peaks(cases.size());
    int index = 0;
    for (int run = 0; run < runs; ++run) {
        for (std::size_t c = 0; c < cases.size(); ++c) {
            const RunFigures figures = runOnce(cases[c], probeLibrary, settleSeconds, index++);
            // Failed runs are left out, so a case can end with fewer values than runs; with none
            // at all, median gives 0.
            if (figures.ok) {
                times[c].push_back(figures.firstFrameMs);
                peaks[c].push_back(figures.peakMegabytes);
            }
        }
    }
    std::vector<ProgramFigures> result;
    for (std::size_t c = 0; c < cases.size(); ++c) {
        result.push_back(ProgramFigures{cases[c].name, static_cast<int>(times[c].size()),
                                        median(times[c]), median(peaks[c])});
    }
    return result;
}

}  // namespace meteorkeys::bench

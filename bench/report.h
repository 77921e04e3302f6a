#pragma once

// The game writes a line per typed-word change. A bench program's report goes to the real
// standard output, and the game's lines to /dev/null.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace meteorkeys::bench {

// The real standard output as a stream of its own, with standard output itself sent to
// /dev/null; null, after a line on standard error that names `program`, where that fails.
inline std::FILE* reportApartFromTheGame(const char* program) {
    std::fflush(stdout);
    const int report = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    if (report < 0 || devNull < 0 || dup2(devNull, STDOUT_FILENO) < 0) {
        std::fprintf(stderr, "%s: cannot redirect standard output\n", program);
        return nullptr;
    }
    close(devNull);
    return fdopen(report, "w");
}

}  // namespace meteorkeys::bench

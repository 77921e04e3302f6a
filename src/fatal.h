#pragma once

#include <stdexcept>
#include <string>

namespace meteorkeys {

// A missing display, window, renderer, font or image: the program cannot go on. Thrown up to the
// entry point, which unwinds in order, reports the message and exits non-zero.
class FatalError : public std::runtime_error {
public:
    explicit FatalError(const std::string& message) : std::runtime_error(message) {}
    FatalError(const std::string& what, const char* libraryError)
        : std::runtime_error(what + ": " +
                             (libraryError != nullptr ? libraryError : "unknown error")) {}
};

// The one way a required asset that did not load stops the program: what was tried, on which
// file, and what the library said. Read the library's error right after the failed call.
[[noreturn]] inline void failOnMissingAsset(const std::string& attempt, const std::string& path,
                                            const char* libraryError) {
    throw FatalError(attempt + " " + path, libraryError);
}

}  // namespace meteorkeys

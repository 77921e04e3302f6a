// The single frames of a game played in real time, as a player sees them: the game's own window,
// renderer and frame loop on the real clock, "New Game" chosen after the first frame, and a
// typist who picks the lowest rock on the screen, types its word at a steady pace and starts
// again, for as long as asked. Every frame is timed from the start of its events to the end of
// its present, and the slowest are printed with what happened in them: a rock appearing, a
// word picked, a letter, a word completed, a new level. Run it under a display (see
// bench/README.md, `make bench-play`).
//   play [--seconds=60] [--letters_a_second=7] [--seed=N]

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app.h"
#include "canvas.h"
#include "fatal.h"
#include "game.h"
#include "hud.h"
#include "menu.h"
#include "random.h"
#include "report.h"
#include "session.h"
#include "state.h"
#include "typing.h"

namespace meteorkeys::bench {
namespace {

void pushKey(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

struct Frame {
    double milliseconds = 0.0;
    std::int64_t index = 0;
    std::string what;  // what happened in it, empty for an ordinary frame
};

void note(std::string& what, const std::string& event) {
    what += what.empty() ? event : ", " + event;
}

// The next key the typist presses, if any: the next letter of the target's word, or the first
// letter of the lowest rock in sight; what the key will do is added to `what`.
std::optional<SDL_Keycode> nextKey(std::string& what) {
    if (mainMenu || gameOver || !currentGame) {
        return std::nullopt;
    }
    if (currentAsteroid) {
        const std::string& word = currentAsteroid->Word();
        if (currentWord.size() >= word.size()) {
            return std::nullopt;
        }
        note(what, currentWord.size() + 1 == word.size() ? "word completed" : "letter");
        return static_cast<SDL_Keycode>(word[currentWord.size()]);
    }
    const Asteroid* lowest = nullptr;
    for (const auto& asteroid : currentGame->asteroids) {
        if (asteroid->IsAlive() && asteroid->y > 0.0f && (!lowest || asteroid->y > lowest->y)) {
            lowest = asteroid.get();
        }
    }
    if (lowest == nullptr) {
        return std::nullopt;
    }
    // The first live rock whose word starts with that letter is the one that is picked.
    note(what, "word picked");
    return static_cast<SDL_Keycode>(lowest->Word()[0]);
}

int run(double seconds, double lettersASecond, std::uint64_t seed, std::FILE* out) {
    seedRandom(seed);
    const Display display;
    applicationRenderer = display.renderer();
    fitToScreen();
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(display.renderer(), &width, &height);
    std::vector<Frame> frames;
    {
        Application application = NewApplication();
        createMainMenu();
        application.lastTime = SDL_GetTicks();
        mainMenu = true;
        applicationRunning = true;
        const auto start = std::chrono::steady_clock::now();
        const auto elapsed = [&start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        double nextLetter = 1.0;
        frames.reserve(static_cast<std::size_t>(seconds * 2000.0));
        for (std::int64_t index = 0; applicationRunning && elapsed() < seconds; ++index) {
            Frame frame;
            frame.index = index;
            if (index == 1) {
                pushKey(SDLK_RETURN);
                note(frame.what, "New Game");
            } else if (elapsed() >= nextLetter) {
                if (const std::optional<SDL_Keycode> key = nextKey(frame.what)) {
                    pushKey(*key);
                }
                nextLetter = elapsed() + 1.0 / lettersASecond;
            }
            const std::size_t rocks = currentGame ? currentGame->asteroids.size() : 0;
            const std::int64_t level = currentGame ? currentGame->level : 0;
            const bool over = gameOver;
            const auto began = std::chrono::steady_clock::now();
            application.Frame(SDL_GetTicks());
            frame.milliseconds =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                    .count();
            if (currentGame && currentGame->level != level && level != 0) {
                note(frame.what, "level " + std::to_string(currentGame->level));
            } else if (currentGame && currentGame->asteroids.size() > rocks) {
                note(frame.what, rocks == 0 ? "first rock" : "a rock appears");
            }
            if (gameOver && !over) {
                note(frame.what, "game over");
            }
            frames.push_back(frame);
        }
        std::fprintf(out, "%zu frames in %.1f s on a %d x %d screen: level %lld, score %lld%s\n",
                     frames.size(), elapsed(), width, height,
                     currentGame ? static_cast<long long>(currentGame->level) : 0LL,
                     static_cast<long long>(playerScore), gameOver ? ", the game lost" : "");
        resetAllState();
    }
    applicationRenderer = nullptr;

    // The first frame is the program's start, not play.
    std::vector<Frame> played(frames.begin() + std::min<std::size_t>(1, frames.size()),
                              frames.end());
    std::vector<double> times;
    for (const Frame& frame : played) {
        times.push_back(frame.milliseconds);
    }
    std::sort(times.begin(), times.end());
    const auto at = [&times](double share) {
        return times.empty() ? 0.0
                             : times[std::min(times.size() - 1,
                                              static_cast<std::size_t>(share * times.size()))];
    };
    std::fprintf(out, "frame ms: median %.2f, 99th percentile %.2f, 99.9th %.2f, slowest %.2f\n",
                 at(0.5), at(0.99), at(0.999), times.empty() ? 0.0 : times.back());
    std::fprintf(out, "\nthe slowest of each kind of frame, ms:\n");
    for (const char* kind : {"New Game", "first rock", "a rock appears", "word picked", "letter",
                             "word completed", "level", "game over"}) {
        double slowest = 0.0;
        int count = 0;
        for (const Frame& frame : played) {
            if (frame.what.find(kind) != std::string::npos) {
                slowest = std::max(slowest, frame.milliseconds);
                ++count;
            }
        }
        std::fprintf(out, "  %-16s %7.2f (%d frames)\n", kind, slowest, count);
    }
    double ordinary = 0.0;
    for (const Frame& frame : played) {
        if (frame.what.empty()) {
            ordinary = std::max(ordinary, frame.milliseconds);
        }
    }
    std::fprintf(out, "  %-16s %7.2f\n", "any other", ordinary);
    std::sort(played.begin(), played.end(),
              [](const Frame& a, const Frame& b) { return a.milliseconds > b.milliseconds; });
    std::fprintf(out, "\nthe slowest frames:\n");
    for (std::size_t i = 0; i < std::min<std::size_t>(12, played.size()); ++i) {
        std::fprintf(out, "  %7.2f ms  frame %lld  %s\n", played[i].milliseconds,
                     static_cast<long long>(played[i].index), played[i].what.c_str());
    }
    return 0;
}

}  // namespace
}  // namespace meteorkeys::bench

int main(int argc, char** argv) {
    double seconds = 60.0;
    double lettersASecond = 7.0;
    std::uint64_t seed = 20261216;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--seconds=", 0) == 0) {
            seconds = std::atof(argument.c_str() + 10);
        } else if (argument.rfind("--letters_a_second=", 0) == 0) {
            lettersASecond = std::max(0.5, std::atof(argument.c_str() + 19));
        } else if (argument.rfind("--seed=", 0) == 0) {
            seed = std::strtoull(argument.c_str() + 7, nullptr, 10);
        } else {
            std::fprintf(stderr, "play: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (chdir(METEORKEYS_SOURCE_DIR) != 0) {
        std::fprintf(stderr, "play: cannot enter %s\n", METEORKEYS_SOURCE_DIR);
        return 1;
    }
    std::FILE* out = meteorkeys::bench::reportApartFromTheGame("play");
    if (out == nullptr) {
        return 1;
    }
    try {
        return meteorkeys::bench::run(seconds, lettersASecond, seed, out);
    } catch (const meteorkeys::FatalError& error) {
        std::fprintf(stderr, "play: %s\n", error.what());
        return 1;
    }
}

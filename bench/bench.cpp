// What a frame of the game costs on the real accelerated renderer, as a multiple of the cheapest
// frame the screen allows: a bare clear-and-present loop measured in the same run. Run it under
// a display (see `make bench`); every scene is driven in-process through the game's own frame
// function with scripted key presses.
//
// The game scenes hold the clock still while they are measured (every frame after the first has
// a delta time of 0), so that every iteration sees the same asteroids at the same places and the
// same explosions still alive; all updates and draws still run in full, since nothing in them
// depends on the delta being non-zero except how far things move.

#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <ext/stdio_filebuf.h>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "allocations.h"
#include "app.h"
#include "game.h"
#include "hud.h"
#include "menu.h"
#include "random.h"
#include "session.h"
#include "startup.h"
#include "state.h"
#include "typing.h"

namespace meteorkeys::bench {
namespace {

constexpr std::uint64_t sceneSeed = 20261216;

// ---- The scenes ----

Application application;
std::uint32_t clockNow = 0;

void pushKey(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

void frameAt(std::uint32_t now) {
    clockNow = now;
    application.Frame(now);
}

// The program as it is right after start-up: menu labels rendered, stars in place.
void freshStart() {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    resetAllState();
    seedRandom(sceneSeed);
    application = NewApplication();
    createMainMenu();
    mainMenu = true;
    gameOver = false;
    applicationRunning = true;
    clockNow = 1000;
    application.lastTime = clockNow;
}

void menuScene() {
    freshStart();
    for (int i = 0; i < 10; ++i) {
        frameAt(clockNow + 16);
    }
}

// Return on "New Game", then seven seconds of play in one-second frames: three asteroids on
// their way down, the level announcement gone.
void levelOneScene() {
    freshStart();
    pushKey(SDLK_RETURN);
    frameAt(clockNow + 16);
    for (int i = 0; i < 7; ++i) {
        frameAt(clockNow + 1000);
    }
}

// Level 20 with its whole wave of two dozen labelled asteroids spread down the screen, plus
// destroyed asteroids whose explosions are `live` (100 ms into their 250) or `inert` (over).
// A real wave holds at most its own 24 asteroids, so this is a little busier than play can get.
void levelTwentyScene(int live, int inert) {
    levelOneScene();
    while (currentGame->level < 20) {
        currentGame->goToNextLevel();
    }
    // A frame as long as the level announcement lasts: it shows once and is gone.
    frameAt(clockNow + static_cast<std::uint32_t>(levelTimeToShow));
    while (currentGame->asteroidsLeftToSpawn > 0) {
        currentGame->spawnNextAsteroid();
    }
    for (std::size_t i = 0; i < currentGame->asteroids.size(); ++i) {
        currentGame->asteroids[i]->y = 40.0f + 38.0f * static_cast<float>(i);
    }
    for (int i = 0; i < live + inert; ++i) {
        const auto x = static_cast<float>(random(ScreenWidth - 512) + 64);
        const auto y = static_cast<float>(random(800) + 100);
        auto asteroid = NewAsteroid(x, y, currentGame->asteroidVelocity, currentGame->level);
        asteroid->Destroy();
        asteroid->explosion->Update(i < inert ? 250.0f : 100.0f);
        currentGame->asteroids.push_back(std::move(asteroid));
    }
    frameAt(clockNow);
}

// ---- Benchmarks ----

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Heap allocations, and CPU time of the whole process including the GL driver's own threads,
// over the measured part of the frames. On a shared machine the wall clock swings with whatever
// else runs; the CPU time the frames asked for swings much less.
struct Meter {
    std::uint64_t allocations = 0;
    double cpuSeconds = 0.0;
    std::uint64_t startAllocations = 0;
    double startCpu = 0.0;

    void start() {
        startAllocations = heapAllocationCount();
        startCpu = processCpuSeconds();
    }
    void stop() {
        cpuSeconds += processCpuSeconds() - startCpu;
        allocations += heapAllocationCount() - startAllocations;
    }
    void report(benchmark::State& state) const {
        const auto frames = static_cast<double>(state.iterations());
        state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
        state.counters["cpu us/frame"] = cpuSeconds * 1e6 / frames;
    }
};

// Times frames that clear the screen, draw what `draw` draws and present.
template <typename Draw>
void timeFrames(benchmark::State& state, Draw draw) {
    Meter meter;
    meter.start();
    for (auto _ : state) {
        SDL_SetRenderDrawColor(applicationRenderer, 0, 0, 0, 255);
        SDL_RenderClear(applicationRenderer);
        draw();
        SDL_RenderPresent(applicationRenderer);
    }
    meter.stop();
    meter.report(state);
}

void bareLoop(benchmark::State& state) {
    timeFrames(state, [] {});
}

// Pieces of the menu frame on their own, to see where its cost over the bare loop goes.
void starfieldOnly(benchmark::State& state) {
    menuScene();
    timeFrames(state, [] {
        application.background1.Draw(applicationRenderer);
        application.background2.Draw(applicationRenderer);
        application.background3.Draw(applicationRenderer);
    });
}

void menuLabelsOnly(benchmark::State& state) {
    menuScene();
    timeFrames(state, drawMainMenu);
}

// The menu keeps its real pace: its stars fall and wrap forever without changing the scene.
void menuFrame(benchmark::State& state) {
    menuScene();
    Meter meter;
    meter.start();
    for (auto _ : state) {
        frameAt(clockNow + 16);
    }
    meter.stop();
    meter.report(state);
}

void menuUpdate(benchmark::State& state) {
    menuScene();
    Meter meter;
    meter.start();
    for (auto _ : state) {
        clockNow += 16;
        application.Advance(clockNow);
    }
    meter.stop();
    meter.report(state);
}

void steadyFrame(benchmark::State& state, const std::function<void()>& scene) {
    scene();
    Meter meter;
    meter.start();
    for (auto _ : state) {
        application.Frame(clockNow);
    }
    meter.stop();
    meter.report(state);
}

void steadyUpdate(benchmark::State& state, const std::function<void()>& scene) {
    scene();
    Meter meter;
    meter.start();
    for (auto _ : state) {
        application.Advance(clockNow);
    }
    meter.stop();
    meter.report(state);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The frame in which the last letter of a word arrives: the asteroid bursts into 3,500
// particles, the score and the typed word are rendered again, and the burst is drawn.
void explosionFrame(benchmark::State& state) {
    levelOneScene();
    Meter meter;
    for (auto _ : state) {
        auto asteroid = NewAsteroid(900.0f, 400.0f, currentGame->asteroidVelocity, 1);
        currentGame->asteroids.push_back(asteroid);
        currentAsteroid = asteroid;
        asteroid->Target();
        currentWord = asteroid->Word().substr(0, asteroid->Word().size() - 1);
        updateCurrentWordTexture();
        pushKey(static_cast<SDL_Keycode>(asteroid->Word().back()));

        meter.start();
        const auto start = std::chrono::steady_clock::now();
        application.Frame(clockNow);
        state.SetIterationTime(secondsSince(start));
        meter.stop();

        if (asteroid->IsAlive() || !asteroid->explosion) {
            state.SkipWithError("the last letter did not destroy the asteroid");
            break;
        }
        currentGame->asteroids.pop_back();
    }
    meter.report(state);
}

// A letter that extends the typed word, then a Backspace that takes it back: each re-renders the
// typed word and writes its log line.
void keyPressFrame(benchmark::State& state) {
    levelOneScene();
    const std::string word = currentGame->asteroids.front()->Word();
    pushKey(static_cast<SDL_Keycode>(word[0]));
    application.Frame(clockNow);
    if (currentWord.size() != 1) {
        state.SkipWithError("the first letter did not pick a target");
        return;
    }
    bool extend = true;
    Meter meter;
    meter.start();
    for (auto _ : state) {
        pushKey(extend ? static_cast<SDL_Keycode>(word[1]) : SDLK_BACKSPACE);
        extend = !extend;
        application.Frame(clockNow);
    }
    meter.stop();
    meter.report(state);
}

// The frame in which Return on "New Game" starts a game: the very first one opens the fonts
// and loads the images, a later one only resets and re-renders.
void startGameFrame(benchmark::State& state, bool first) {
    menuScene();
    Meter meter;
    for (auto _ : state) {
        if (first) {
            resetTypingState();
            resetSessionState();
            resetHudState();
            asteroidTexture.reset();
        }
        mainMenu = true;
        gameOver = false;
        pushKey(SDLK_RETURN);

        meter.start();
        const auto start = std::chrono::steady_clock::now();
        application.Frame(clockNow);
        state.SetIterationTime(secondsSince(start));
        meter.stop();

        if (mainMenu || !currentGame) {
            state.SkipWithError("Return did not start a game");
            break;
        }
    }
    meter.report(state);
}

void registerBenchmarks() {
    // Frames timed by the wall clock, and frames whose benchmark times only the part that counts.
    const auto wallClock = [](benchmark::internal::Benchmark* scene, int iterations) {
        scene->Iterations(iterations)->UseRealTime()->Unit(benchmark::kMicrosecond);
    };
    const auto manualClock = [](benchmark::internal::Benchmark* scene, int iterations) {
        scene->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMicrosecond);
    };
    const auto levelTwenty = [](int live, int inert) {
        return [live, inert] { levelTwentyScene(live, inert); };
    };
    using Scene = std::function<void()>;

    wallClock(benchmark::RegisterBenchmark("bare loop", bareLoop), 300);
    wallClock(benchmark::RegisterBenchmark("part: starfield only", starfieldOnly), 300);
    wallClock(benchmark::RegisterBenchmark("part: menu labels only", menuLabelsOnly), 300);
    wallClock(benchmark::RegisterBenchmark("frame: menu", menuFrame), 300);
    wallClock(benchmark::RegisterBenchmark("frame: level 1", steadyFrame, Scene(levelOneScene)),
              300);
    wallClock(benchmark::RegisterBenchmark("frame: level 20, 3 live + 20 inert explosions",
                                           steadyFrame, Scene(levelTwenty(3, 20))),
              100);
    wallClock(benchmark::RegisterBenchmark("frame: level 20, 3 live explosions", steadyFrame,
                                           Scene(levelTwenty(3, 0))),
              100);
    wallClock(benchmark::RegisterBenchmark("frame: level 20, 20 inert explosions", steadyFrame,
                                           Scene(levelTwenty(0, 20))),
              200);
    wallClock(benchmark::RegisterBenchmark("frame: level 20, no explosions", steadyFrame,
                                           Scene(levelTwenty(0, 0))),
              200);
    manualClock(benchmark::RegisterBenchmark("frame: explosion created", explosionFrame), 40);
    wallClock(benchmark::RegisterBenchmark("frame: key press", keyPressFrame), 200);
    manualClock(benchmark::RegisterBenchmark("frame: startGame, first", startGameFrame, true), 10);
    manualClock(benchmark::RegisterBenchmark("frame: startGame, later", startGameFrame, false), 40);
    wallClock(benchmark::RegisterBenchmark("update: menu", menuUpdate), 5000);
    wallClock(benchmark::RegisterBenchmark("update: level 1", steadyUpdate, Scene(levelOneScene)),
              5000);
    wallClock(benchmark::RegisterBenchmark("update: level 20, 3 live + 20 inert explosions",
                                           steadyUpdate, Scene(levelTwenty(3, 20))),
              2000);
    wallClock(benchmark::RegisterBenchmark("update: level 20, 3 live explosions", steadyUpdate,
                                           Scene(levelTwenty(3, 0))),
              2000);
}

// ---- The report ----

struct Figures {
    std::vector<double> repetitionTimes;  // microseconds per frame, one per repetition
    double medianTime = -1.0;             // the library's median over repetitions, if any
    double allocationsPerFrame = 0.0;     // the most any repetition saw
    std::vector<double> cpuTimes;         // process CPU microseconds per frame, per repetition
};

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    using benchmark::ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            Figures& figures = figures_[run.run_name.function_name];
            if (run.run_type == Run::RT_Iteration) {
                figures.repetitionTimes.push_back(run.GetAdjustedRealTime());
                const auto counter = run.counters.find("allocs/frame");
                if (counter != run.counters.end()) {
                    figures.allocationsPerFrame =
                        std::max(figures.allocationsPerFrame, counter->second.value);
                }
                const auto cpu = run.counters.find("cpu us/frame");
                if (cpu != run.counters.end()) {
                    figures.cpuTimes.push_back(cpu->second.value);
                }
            } else if (run.aggregate_name == "median") {
                figures.medianTime = run.GetAdjustedRealTime();
            }
        }
        // Only the summaries are shown when there are any; every repetition is collected above.
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1) {
                shown.push_back(run);
            }
        }
        if (!shown.empty()) {
            benchmark::ConsoleReporter::ReportRuns(shown);
        }
    }

    // Median microseconds per frame; negative when the benchmark did not run.
    double time(const std::string& name) const {
        const auto found = figures_.find(name);
        if (found == figures_.end()) {
            return -1.0;
        }
        if (found->second.medianTime >= 0.0) {
            return found->second.medianTime;
        }
        return found->second.repetitionTimes.empty() ? -1.0 : median(found->second.repetitionTimes);
    }
    // Median process CPU microseconds per frame; negative when the benchmark did not run.
    double cpuTime(const std::string& name) const {
        const auto found = figures_.find(name);
        return found == figures_.end() || found->second.cpuTimes.empty()
                   ? -1.0
                   : median(found->second.cpuTimes);
    }
    double allocations(const std::string& name) const {
        const auto found = figures_.find(name);
        return found == figures_.end() ? 0.0 : found->second.allocationsPerFrame;
    }
    std::size_t repetitions(const std::string& name) const {
        const auto found = figures_.find(name);
        return found == figures_.end() ? 0 : found->second.repetitionTimes.size();
    }

private:
    std::map<std::string, Figures> figures_;
};

struct Goal {
    std::string text;
    bool met;
};

// The machine is shared: how busy it was tells how far the wall-clock figures can be trusted.
std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one;
    std::string five;
    std::string fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void printTable(std::FILE* out, const CollectingReporter& results,
                const std::vector<ProgramFigures>& startup) {
    const double bare = results.time("bare loop");
    const double bareCpu = results.cpuTime("bare loop");
    std::fprintf(out,
                 "\nFrame costs on this renderer, medians of %zu repetitions, as ratios to the "
                 "bare clear-and-present loop\n(wall: real time per frame; cpu: CPU time of "
                 "the whole process per frame, GL driver threads included)\n\n",
                 results.repetitions("bare loop"));
    std::fprintf(out, "| %-48s | %8s | %6s | %8s | %6s | %6s | %-26s |\n", "scene", "wall us",
                 "ratio", "cpu us", "ratio", "allocs", "goal (judged on wall ratio)");
    std::fprintf(out, "|%s|%s|%s|%s|%s|%s|%s|\n", std::string(50, '-').c_str(),
                 std::string(10, '-').c_str(), std::string(8, '-').c_str(),
                 std::string(10, '-').c_str(), std::string(8, '-').c_str(),
                 std::string(8, '-').c_str(), std::string(28, '-').c_str());

    const auto row = [&](const std::string& name, const Goal& goal) {
        const double time = results.time(name);
        if (time < 0.0) {
            std::fprintf(out, "| %-48s | %8s | %6s | %8s | %6s | %6s | %-26s |\n", name.c_str(),
                         "-", "-", "-", "-", "-", "not run");
            return;
        }
        std::string verdict = goal.text;
        if (!goal.text.empty()) {
            verdict += goal.met ? ": met" : ": NOT met";
        }
        const double cpu = results.cpuTime(name);
        std::fprintf(out, "| %-48s | %8.1f | %6.3f | %8.1f | %6.3f | %6.2f | %-26s |\n",
                     name.c_str(), time, bare > 0.0 ? time / bare : 0.0, cpu,
                     bareCpu > 0.0 ? cpu / bareCpu : 0.0, results.allocations(name),
                     verdict.c_str());
    };
    const auto ratio = [&](const std::string& name) { return results.time(name) / bare; };
    const auto noAllocation = [&](const std::string& name) {
        return results.allocations(name) == 0.0;
    };

    row("bare loop", {"", true});
    row("part: starfield only", {"", true});
    row("part: menu labels only", {"", true});
    row("frame: menu",
        {"<= 1.10, 0 allocs", ratio("frame: menu") <= 1.10 && noAllocation("frame: menu")});
    row("frame: level 1",
        {"<= 1.10, 0 allocs", ratio("frame: level 1") <= 1.10 && noAllocation("frame: level 1")});
    const std::string busy = "frame: level 20, 3 live + 20 inert explosions";
    row(busy, {"<= 1.5, 0 allocs", ratio(busy) <= 1.5 && noAllocation(busy)});
    row("frame: level 20, 3 live explosions", {"", true});
    row("frame: level 20, 20 inert explosions", {"", true});
    row("frame: level 20, no explosions", {"", true});
    row("frame: explosion created", {"", true});
    row("frame: key press", {"", true});
    row("frame: startGame, first", {"", true});
    row("frame: startGame, later", {"", true});
    row("update: menu", {"0 allocs", noAllocation("update: menu")});
    row("update: level 1", {"0 allocs", noAllocation("update: level 1")});
    const std::string busyUpdate = "update: level 20, 3 live + 20 inert explosions";
    row(busyUpdate,
        {"< 100 us, 0 allocs", results.time(busyUpdate) < 100.0 && noAllocation(busyUpdate)});
    row("update: level 20, 3 live explosions", {"", true});

    // Twenty inert explosions against none, with and without drawing.
    const double inertUpdate =
        results.time(busyUpdate) - results.time("update: level 20, 3 live explosions");
    const double inertFrame =
        results.time(busy) - results.time("frame: level 20, 3 live explosions");
    const double inertAlone = results.time("frame: level 20, 20 inert explosions") -
                              results.time("frame: level 20, no explosions");
    std::fprintf(out,
                 "\n20 inert explosions cost: %+.2f us in update alone, %+.1f us (%+.2f%% of the "
                 "bare frame) in the busy frame, %+.1f us (%+.2f%%) in a frame without live ones\n",
                 inertUpdate, inertFrame, 100.0 * inertFrame / bare, inertAlone,
                 100.0 * inertAlone / bare);

    if (startup.empty()) {
        return;
    }
    const ProgramFigures& bareProgram = startup.front();
    std::fprintf(out,
                 "\nStart-up to the first presented frame and peak memory (VmHWM), median of "
                 "runs as child processes on the same display\n\n");
    std::fprintf(out, "| %-40s | %4s | %14s | %7s | %9s | %10s |\n", "program", "runs",
                 "first frame ms", "ratio", "VmHWM MB", "difference");
    std::fprintf(out, "|%s|%s|%s|%s|%s|%s|\n", std::string(42, '-').c_str(),
                 std::string(6, '-').c_str(), std::string(16, '-').c_str(),
                 std::string(9, '-').c_str(), std::string(11, '-').c_str(),
                 std::string(12, '-').c_str());
    for (const ProgramFigures& program : startup) {
        std::fprintf(
            out, "| %-40s | %4d | %14.1f | %7.3f | %9.1f | %+10.1f |\n", program.name.c_str(),
            program.runs, program.firstFrameMs,
            bareProgram.firstFrameMs > 0.0 ? program.firstFrameMs / bareProgram.firstFrameMs : 0.0,
            program.peakMegabytes, program.peakMegabytes - bareProgram.peakMegabytes);
    }
    if (startup.size() >= 2) {
        const ProgramFigures& game = startup[1];
        double worstMemory = 0.0;
        for (std::size_t i = 1; i < startup.size(); ++i) {
            worstMemory =
                std::max(worstMemory, startup[i].peakMegabytes - bareProgram.peakMegabytes);
        }
        const double startRatio =
            bareProgram.firstFrameMs > 0.0 ? game.firstFrameMs / bareProgram.firstFrameMs : 0.0;
        std::fprintf(out,
                     "\nstart-up ratio %.3f (goal <= 1.5): %s; peak memory +%.1f MB (goal "
                     "within 30 MB): %s\n",
                     startRatio, startRatio > 0.0 && startRatio <= 1.5 ? "met" : "NOT met",
                     worstMemory, worstMemory <= 30.0 ? "met" : "NOT met");
    }
}

// ---- The display, as the game opens it ----

struct Display {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

Display openDisplay() {
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK |
             SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER);
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    Display display;
    display.window =
        SDL_CreateWindow("Meteorkeys", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         ScreenWidth, ScreenHeight, SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (display.window == nullptr) {
        return display;
    }
    display.renderer = SDL_CreateRenderer(display.window, -1, SDL_RENDERER_ACCELERATED);
    if (display.renderer != nullptr) {
        prepareRenderer(display.renderer);
        applicationRenderer = display.renderer;
    }
    return display;
}

void closeDisplay(Display& display) {
    resetAllState();
    applicationRenderer = nullptr;
    if (display.renderer != nullptr) {
        SDL_DestroyRenderer(display.renderer);
    }
    if (display.window != nullptr) {
        SDL_DestroyWindow(display.window);
    }
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
}

void describeRenderer(std::FILE* out, const Display& display) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(display.renderer, &info);
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* glRenderer = nullptr;
    const char* glVersion = nullptr;
    if (getString != nullptr && std::string(info.name) == "opengl") {
        glRenderer = reinterpret_cast<const char*>(getString(0x1F01));  // GL_RENDERER
        glVersion = reinterpret_cast<const char*>(getString(0x1F02));   // GL_VERSION
    }
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(display.renderer, &width, &height);
    std::fprintf(
        out, "SDL renderer: %s, output %d x %d%s%s%s%s\n", info.name, width, height,
        glRenderer != nullptr ? ", GL renderer: " : "", glRenderer != nullptr ? glRenderer : "",
        glVersion != nullptr ? ", GL version: " : "", glVersion != nullptr ? glVersion : "");
    std::fflush(out);
}

}  // namespace
}  // namespace meteorkeys::bench

int main(int argc, char** argv) {
    using namespace meteorkeys::bench;

    // Defaults that the command line can override: five repetitions, taken in shuffled order so
    // that a slow patch of a shared machine does not fall on one scene only.
    std::vector<char*> arguments{argv[0]};
    std::string repetitionsFlag = "--benchmark_repetitions=5";
    std::string interleavingFlag = "--benchmark_enable_random_interleaving=true";
    arguments.push_back(repetitionsFlag.data());
    arguments.push_back(interleavingFlag.data());
    int startupRuns = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--startup_runs=", 0) == 0) {
            startupRuns = std::atoi(argument.c_str() + 15);
        } else {
            arguments.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 2;
    }

    if (chdir(METEORKEYS_SOURCE_DIR) != 0) {
        std::fprintf(stderr, "bench: cannot enter %s\n", METEORKEYS_SOURCE_DIR);
        return 1;
    }
    // The game writes a line per typed-word change; the report goes to the real standard output
    // and the game's lines to /dev/null.
    std::fflush(stdout);
    const int reportDescriptor = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    if (reportDescriptor < 0 || devNull < 0 || dup2(devNull, STDOUT_FILENO) < 0) {
        std::fprintf(stderr, "bench: cannot redirect standard output\n");
        return 1;
    }
    std::FILE* out = fdopen(reportDescriptor, "w");
    __gnu_cxx::stdio_filebuf<char> reportBuffer(out, std::ios::out);
    std::ostream report(&reportBuffer);

    Display display = openDisplay();
    if (display.renderer == nullptr) {
        std::fprintf(stderr, "bench: no accelerated renderer: %s\n", SDL_GetError());
        return 1;
    }
    describeRenderer(out, display);
    const std::string loadBefore = loadAverage();

    registerBenchmarks();
    CollectingReporter reporter(isatty(reportDescriptor) != 0
                                    ? benchmark::ConsoleReporter::OO_Defaults
                                    : benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&report);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report.flush();
    closeDisplay(display);

    std::vector<ProgramFigures> startup;
    if (startupRuns > 0) {
        const std::vector<StartupCase> cases{
            {"bare program (libraries + window)", METEORKEYS_BARE_BINARY, false},
            {"meteorkeys, in its menu", METEORKEYS_GAME_BINARY, false},
            {"meteorkeys, after starting a game", METEORKEYS_GAME_BINARY, true},
        };
        startup = measureStartup(cases, METEORKEYS_PRESENT_PROBE, startupRuns, 1.0);
    }
    std::fprintf(out, "\nload average (1, 5, 15 min) before the benchmarks: %s, after: %s\n",
                 loadBefore.c_str(), loadAverage().c_str());
    printTable(out, reporter, startup);
    std::fflush(out);
    benchmark::Shutdown();
    return 0;
}

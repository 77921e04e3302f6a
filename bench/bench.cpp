// What a frame of the game costs on the real accelerated renderer, as a multiple of the cheapest
// frame the screen allows: a bare clear-and-present loop measured in the same run. Run it under
// a display (see `make bench`); every scene is driven in-process through the game's own frame
// function with scripted key presses.
//
// The game scenes hold the clock still while they are measured (every frame after the first has
// a delta time of 0), so that every iteration sees the same asteroids at the same places and the
// same explosions still alive; all updates and draws still run in full, since nothing in them
// depends on the delta being non-zero except how far things move. One scene moves its live
// explosions in every frame, for what a burst costs when its picture changes.

#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "allocations.h"
#include "app.h"
#include "fatal.h"
#include "game.h"
#include "hud.h"
#include "menu.h"
#include "particles.h"
#include "random.h"
#include "render_counts.h"
#include "report.h"
#include "session.h"
#include "startup.h"
#include "state.h"
#include "stats.h"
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
    fitToScreen();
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
// The inert ones come last in the list and are also kept in `inertAsteroids`, so that a frame
// with them and a frame without them can be taken in turns on one scene.
std::vector<std::shared_ptr<Asteroid>> inertAsteroids;
std::vector<std::shared_ptr<Asteroid>> liveAsteroids;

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
    inertAsteroids.clear();
    liveAsteroids.clear();
    for (int i = 0; i < live + inert; ++i) {
        const auto x = static_cast<float>(random(ScreenWidth - 512) + 64);
        const auto y = static_cast<float>(random(800) + 100);
        auto asteroid = NewAsteroid(x, y, currentGame->asteroidVelocity, currentGame->level);
        asteroid->Destroy();
        asteroid->explosion->Update(i < inert ? 250.0f : 100.0f);
        if (i < inert) {
            inertAsteroids.push_back(asteroid);
        } else {
            liveAsteroids.push_back(asteroid);
            currentGame->asteroids.push_back(std::move(asteroid));
        }
    }
    currentGame->asteroids.insert(currentGame->asteroids.end(), inertAsteroids.begin(),
                                  inertAsteroids.end());
    frameAt(clockNow);
}

// Takes a group of destroyed asteroids that ends the wave's list out of it, or puts it back,
// without allocating (the list keeps its capacity).
void showAtEnd(const std::vector<std::shared_ptr<Asteroid>>& group, bool shown) {
    auto& asteroids = currentGame->asteroids;
    const bool present = !group.empty() && asteroids.back() == group.back();
    if (shown && !present) {
        asteroids.insert(asteroids.end(), group.begin(), group.end());
    } else if (!shown && present) {
        asteroids.resize(asteroids.size() - group.size());
    }
}

// Live bursts that move in every timed frame. The clock of the other scenes stands still, so
// their bursts show the same picture frame after frame; here each timed frame advances the live
// bursts by a frame's delta, and the untimed preparation puts them back first, in turns to
// 100 ms and to 100 ms plus that delta into their life: every frame starts from the picture
// the last one drew and moves on to another. The rest of the scene holds still, so that it
// differs from the busy scene by the bursts' moving alone.
constexpr float movingBurstDelta = 4.0f;

struct BurstState {
    std::vector<Particle> white;
    std::vector<Particle> yellow;
    std::vector<Particle> orange;
    float timeLeft = 0.0f;
};
std::array<std::vector<BurstState>, 2> movingBurstStates;
std::size_t movingBurstTurn = 0;

void movingBurstsScene(int live, int inert) {
    levelTwentyScene(live, inert);
    for (std::vector<BurstState>& states : movingBurstStates) {
        states.clear();
        for (const auto& asteroid : liveAsteroids) {
            ExplosionParticleEffect& burst = *asteroid->explosion;
            states.push_back(BurstState{burst.whiteParticles, burst.yellowParticles,
                                        burst.orangeParticles, burst.timeLeft});
            burst.Update(movingBurstDelta);
        }
    }
    movingBurstTurn = 0;
}

// Copies into lists of the same length: no allocation.
void putBurstsBack() {
    const std::vector<BurstState>& states = movingBurstStates[movingBurstTurn];
    for (std::size_t i = 0; i < liveAsteroids.size(); ++i) {
        ExplosionParticleEffect& burst = *liveAsteroids[i]->explosion;
        burst.whiteParticles = states[i].white;
        burst.yellowParticles = states[i].yellow;
        burst.orangeParticles = states[i].orange;
        burst.timeLeft = states[i].timeLeft;
    }
    movingBurstTurn = 1 - movingBurstTurn;
}

// ---- Frames ----

void bareFrame() {
    SDL_SetRenderDrawColor(applicationRenderer, 0, 0, 0, 255);
    SDL_RenderClear(applicationRenderer);
    SDL_RenderPresent(applicationRenderer);
}

// A frame that clears the screen, draws only what `draw` draws and presents.
template <typename Draw>
void partFrame(Draw draw) {
    SDL_SetRenderDrawColor(applicationRenderer, 0, 0, 0, 255);
    SDL_RenderClear(applicationRenderer);
    draw();
    SDL_RenderPresent(applicationRenderer);
}

void steadyFrame() { application.Frame(clockNow); }
void movingBurstsFrame() {
    for (const auto& asteroid : liveAsteroids) {
        asteroid->explosion->Update(movingBurstDelta);
    }
    application.Frame(clockNow);
}
void steadyUpdate() { application.Advance(clockNow); }
// The menu keeps its real pace: its stars fall and wrap forever without changing the scene.
void menuFrame() { frameAt(clockNow + 16); }
void menuUpdate() {
    clockNow += 16;
    application.Advance(clockNow);
}

// The menu's labels with the corners the menu's layout gives them: the title 128 pixels from the
// top, the items centred on the middle row, the second an item's height below it.
std::vector<std::pair<Text*, SDL_Point>> menuLabels() {
    return {{&*menuLogo, {ScreenWidth / 2 - menuLogo->Width() / 2, 128}},
            {&*menuItemStart,
             {ScreenWidth / 2 - menuItemStart->Width() / 2,
              ScreenHeight / 2 - menuItemStart->Height()}},
            {&*menuItemQuit,
             {ScreenWidth / 2 - menuItemQuit->Width() / 2,
              ScreenHeight / 2 + menuItemStart->Height()}}};
}

// ---- Frames that make something new ----

// The frame in which the last letter of a word arrives: the asteroid bursts into 3,500
// particles, the score and the typed word are rendered again, and the burst is drawn.
void prepareLastLetter() {
    if (!currentGame->asteroids.empty() && !currentGame->asteroids.back()->IsAlive()) {
        currentGame->asteroids.pop_back();
    }
    auto asteroid = NewAsteroid(900.0f, 400.0f, currentGame->asteroidVelocity, 1);
    currentGame->asteroids.push_back(asteroid);
    currentAsteroid = asteroid;
    asteroid->Target();
    currentWord = asteroid->Word().substr(0, asteroid->Word().size() - 1);
    updateCurrentWordTexture();
    pushKey(static_cast<SDL_Keycode>(asteroid->Word().back()));
}

// A letter that extends the typed word, then a Backspace that takes it back: each re-renders
// the typed word and writes its log line.
std::string keyPressWord;
bool keyPressExtends = true;

void keyPressScene() {
    levelOneScene();
    keyPressWord = currentGame->asteroids.front()->Word();
    pushKey(static_cast<SDL_Keycode>(keyPressWord[0]));
    application.Frame(clockNow);
    if (currentWord.size() != 1) {
        throw FatalError("the first letter did not pick a target");
    }
    keyPressExtends = true;
}

void prepareKeyPress() {
    pushKey(keyPressExtends ? static_cast<SDL_Keycode>(keyPressWord[1]) : SDLK_BACKSPACE);
    keyPressExtends = !keyPressExtends;
}

// The frame in which Return on "New Game" starts a game: the very first one opens the fonts
// and loads the images, a later one only resets and re-renders.
void prepareStartGame(bool first) {
    if (first) {
        resetTypingState();
        resetSessionState();
        resetHudState();
        asteroidTexture.reset();
    }
    mainMenu = true;
    gameOver = false;
    pushKey(SDLK_RETURN);
}

// ---- The table of scenes ----

enum class Measure {
    frame,  // whole frames, taken in turns with bare frames; the extra time is the figure
    update  // no drawing; microseconds are the figure
};

struct Goal {
    // The budget of the weakest machine the game is made for, 3840 x 2160 on two cores with
    // llvmpipe, for the extra time over the bare frame (median), in microseconds; 0 for none.
    double extraMicrosecondsAtMost = 0.0;
    double microsecondsBelow = 0.0;  // on the median time; 0 for none
    bool noAllocation = false;       // in any measured frame
};

struct Scene {
    const char* label;
    Measure measure;
    std::function<void()> build;    // sets the scene up once
    std::function<void()> frame;    // what is timed
    std::function<void()> prepare;  // untimed, before each timed frame; may be empty
    Goal goal;
    // What the turns are taken with: the bare frame unless given.
    std::function<void()> baseline;
    const char* baselineLabel = "bare loop";
};

Scene scene(const char* label, Measure measure, std::function<void()> build,
            std::function<void()> frame, Goal goal = {}, std::function<void()> prepare = {}) {
    Scene made{label, measure, std::move(build), std::move(frame), std::move(prepare), goal, {}};
    return made;
}

std::vector<Scene> sceneTable() {
    const auto levelTwenty = [](int live, int inert) {
        return [live, inert] { levelTwentyScene(live, inert); };
    };
    const Goal steady{0.0, 0.0, true};
    const Goal none{0.0, 0.0, false};
    std::vector<Scene> scenes{
        scene(
            "part: starfield only", Measure::frame, menuScene,
            [] { partFrame([] { application.DrawStars(); }); }, steady),
        scene(
            "part: menu labels only", Measure::frame, menuScene, [] { partFrame(drawMainMenu); },
            steady),
        scene("frame: menu", Measure::frame, menuScene, menuFrame, {2400.0, 0.0, true}),
        scene("frame: level 1", Measure::frame, levelOneScene, steadyFrame, {2400.0, 0.0, true}),
        scene("frame: level 20, 3 live + 20 inert explosions", Measure::frame, levelTwenty(3, 20),
              steadyFrame, {2400.0, 0.0, true}),
        scene(
            "frame: level 20, 3 moving + 20 inert explosions", Measure::frame,
            [] { movingBurstsScene(3, 20); }, movingBurstsFrame, {2400.0, 0.0, true},
            putBurstsBack),
        scene("frame: level 20, 3 live explosions", Measure::frame, levelTwenty(3, 0), steadyFrame,
              steady),
        scene("frame: level 20, no explosions", Measure::frame, levelTwenty(0, 0), steadyFrame,
              {2000.0, 0.0, true}),
        scene("frame: explosion created", Measure::frame, levelOneScene, steadyFrame, none,
              prepareLastLetter),
        scene("frame: key press", Measure::frame, keyPressScene, steadyFrame, none,
              prepareKeyPress),
        scene("frame: startGame, first", Measure::frame, menuScene, steadyFrame, none,
              [] { prepareStartGame(true); }),
        scene("frame: startGame, later", Measure::frame, menuScene, steadyFrame, none,
              [] { prepareStartGame(false); }),
        scene("update: menu", Measure::update, menuScene, menuUpdate, steady),
        scene("update: level 1", Measure::update, levelOneScene, steadyUpdate, steady),
        scene("update: level 20, 3 live + 20 inert explosions", Measure::update, levelTwenty(3, 20),
              steadyUpdate, {0.0, 100.0, true}),
        scene("update: level 20, 3 live explosions", Measure::update, levelTwenty(3, 0),
              steadyUpdate, steady),
    };
    // Bursts priced directly: a scene with them, in turns with itself without them. The live
    // ones (built without inert ones, so that they end the list) still and moving.
    const auto priced = [](const char* label, std::function<void()> build,
                           const std::vector<std::shared_ptr<Asteroid>>& group, void (*frame)(),
                           std::function<void()> prepare) {
        Scene made = scene(
            label, Measure::frame, std::move(build),
            [&group, frame] {
                showAtEnd(group, true);
                frame();
            },
            Goal{0.0, 0.0, true}, std::move(prepare));
        made.baseline = [&group] {
            showAtEnd(group, false);
            steadyFrame();
        };
        made.baselineLabel = "the same without them";
        return made;
    };
    const std::vector<Scene> pricedBursts{
        priced("frame: level 20, + 3 live explosions", levelTwenty(3, 0), liveAsteroids,
               steadyFrame, {}),
        priced(
            "frame: level 20, + 3 moving explosions", [] { movingBurstsScene(3, 0); },
            liveAsteroids, movingBurstsFrame, putBurstsBack),
        priced("frame: level 20, + 20 inert explosions", levelTwenty(3, 20), inertAsteroids,
               steadyFrame, {}),
    };
    scenes.insert(scenes.begin() + 8, pricedBursts.begin(), pricedBursts.end());
    return scenes;
}

// ---- Paired measurement ----

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Result {
    bool ran = false;
    std::vector<double> ratios;  // scene time / baseline time, one per pair
    std::vector<double> extras;  // scene time less baseline time a frame, us, one per pair
    double sceneMicroseconds = 0.0;
    double baselineMicroseconds = 0.0;
    double cpuRatio = 0.0;
    double allocationsPerFrame = 0.0;  // the most any pair saw
    int framesPerHalf = 0;
    RenderCounts counts;  // of one scene frame
    double ratio() const { return median(ratios); }
    double extra() const { return median(extras); }
    double lowerQuartile() const { return quantile(ratios, 0.25); }
    double upperQuartile() const { return quantile(ratios, 0.75); }
    // Whether the middle half of the ratios lies within 3 % of their median.
    bool steady() const {
        const double m = ratio();
        return m > 0.0 && lowerQuartile() >= 0.97 * m && upperQuartile() <= 1.03 * m;
    }
};

struct Half {
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    std::uint64_t allocations = 0;
};

Half timeHalf(int frames, const std::function<void()>& frame,
              const std::function<void()>& prepare) {
    Half half;
    for (int i = 0; i < frames; ++i) {
        if (prepare) {
            prepare();
        }
        const std::uint64_t allocations = heapAllocationCount();
        const double cpu = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        frame();
        half.seconds += secondsSince(start);
        half.cpuSeconds += processCpuSeconds() - cpu;
        half.allocations += heapAllocationCount() - allocations;
    }
    return half;
}

int pairsPerRound = 21;
double secondsPerScene = 20.0;

// Bare frame and scene frame in turns, `frames` of each per pair, until the middle half of the
// ratios lies within 3 % of their median. A pair whose halves are short swings with every
// hiccup of the machine, so when a round of pairs is not steady the next one doubles the frames
// per half; the figures are those of the last round.
Result measurePaired(const Scene& scene) {
    const std::function<void()> baseline = scene.baseline ? scene.baseline : bareFrame;
    scene.build();
    // Warm-up: caches, the driver's shader variants and texture uploads.
    timeHalf(5, baseline, {});
    timeHalf(5, scene.frame, scene.prepare);

    // Enough frames for the longer half to take about 20 ms. Sized by the scene alone, an
    // update of a few microseconds would pair thousands of bare frames, seconds a half.
    const Half probe = timeHalf(3, scene.frame, scene.prepare);
    const Half probeBaseline = timeHalf(3, baseline, {});
    const double longerFrame = std::max(probe.seconds, probeBaseline.seconds) / 3.0;
    int frames = std::max(1, static_cast<int>(0.020 / std::max(longerFrame, 1e-6)));
    Result result;
    const auto start = std::chrono::steady_clock::now();
    while (true) {
        result = Result{};
        result.ran = true;
        result.framesPerHalf = frames;
        std::vector<double> sceneTimes;
        std::vector<double> baselineTimes;
        double sceneCpu = 0.0;
        double baselineCpu = 0.0;
        for (int pair = 0; pair < pairsPerRound; ++pair) {
            const Half bare = timeHalf(frames, baseline, {});
            const Half measured = timeHalf(frames, scene.frame, scene.prepare);
            result.ratios.push_back(measured.seconds / bare.seconds);
            result.extras.push_back((measured.seconds - bare.seconds) * 1e6 / frames);
            sceneTimes.push_back(measured.seconds * 1e6 / frames);
            baselineTimes.push_back(bare.seconds * 1e6 / frames);
            sceneCpu += measured.cpuSeconds;
            baselineCpu += bare.cpuSeconds;
            result.allocationsPerFrame = std::max(
                result.allocationsPerFrame, static_cast<double>(measured.allocations) / frames);
        }
        result.sceneMicroseconds = median(sceneTimes);
        result.baselineMicroseconds = median(baselineTimes);
        result.cpuRatio = baselineCpu > 0.0 ? sceneCpu / baselineCpu : 0.0;
        if (result.steady() || secondsSince(start) > secondsPerScene) {
            break;
        }
        frames *= 2;
    }
    if (scene.prepare) {
        scene.prepare();
    }
    startCounting();
    scene.frame();
    result.counts = stopCounting();
    return result;
}

std::vector<Scene> scenes;
std::vector<Result> results;

void runScene(benchmark::State& state, std::size_t index) {
    for (auto _ : state) {
        try {
            results[index] = measurePaired(scenes[index]);
        } catch (const FatalError& error) {
            state.SkipWithError(error.what());
            return;
        }
        const Result& result = results[index];
        state.SetIterationTime(result.sceneMicroseconds / 1e6);
        state.counters["ratio"] = result.ratio();
        state.counters["q1"] = result.lowerQuartile();
        state.counters["q3"] = result.upperQuartile();
        state.counters["pairs"] = static_cast<double>(result.ratios.size());
        state.counters["frames/half"] = result.framesPerHalf;
    }
}

void registerBenchmarks() {
    scenes = sceneTable();
    results.assign(scenes.size(), Result{});
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        benchmark::RegisterBenchmark(scenes[i].label, runScene, i)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

// ---- The report ----

// The machine is shared: how busy it was tells how far the wall-clock figures can be trusted.
std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one;
    std::string five;
    std::string fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::string goalText(const Goal& goal) {
    std::string text;
    char buffer[64];
    if (goal.extraMicrosecondsAtMost > 0.0) {
        std::snprintf(buffer, sizeof buffer, "+%.0f us at most", goal.extraMicrosecondsAtMost);
        text = buffer;
    }
    if (goal.microsecondsBelow > 0.0) {
        std::snprintf(buffer, sizeof buffer, "< %.0f us", goal.microsecondsBelow);
        text = buffer;
    }
    if (goal.noAllocation) {
        text += text.empty() ? "0 allocs" : ", 0 allocs";
    }
    return text;
}

bool goalMet(const Goal& goal, const Result& result) {
    return (goal.extraMicrosecondsAtMost <= 0.0 ||
            result.extra() <= goal.extraMicrosecondsAtMost) &&
           (goal.microsecondsBelow <= 0.0 || result.sceneMicroseconds < goal.microsecondsBelow) &&
           (!goal.noAllocation || result.allocationsPerFrame == 0.0);
}

void printRule(std::FILE* out, const std::vector<int>& widths) {
    std::fputc('|', out);
    for (const int width : widths) {
        std::fprintf(out, "%s|", std::string(static_cast<std::size_t>(width) + 2, '-').c_str());
    }
    std::fputc('\n', out);
}

void printTable(std::FILE* out, const std::vector<ProgramFigures>& startup) {
    std::fprintf(out,
                 "\nFrames taken in turns with a baseline frame (the bare clear-and-present loop "
                 "unless named).\nextra: what a scene frame takes beyond its baseline frame, "
                 "median of the pairs, with its\nquartiles; ratio: the median of the pairs' "
                 "ratios; steady: its quartiles within 3 %% of it.\nThe budgets are those of "
                 "3840 x 2160 on two cores (make bench-budget). Update rows give\nmicroseconds "
                 "(no drawing, so nothing to compare).\n\n");
    std::fprintf(out,
                 "| %-62s | %8s | %8s | %8s | %6s | %7s | %-6s | %5s | %6s | %6s | %6s | %-24s "
                 "|\n",
                 "scene", "extra us", "q1", "q3", "ratio", "base us", "steady", "pairs", "frames",
                 "cpu", "allocs", "goal");
    printRule(out, {62, 8, 8, 8, 6, 7, 6, 5, 6, 6, 6, 24});
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const Scene& scene = scenes[i];
        const Result& result = results[i];
        std::string label = scene.label;
        if (scene.baseline) {
            label += std::string(" (vs ") + scene.baselineLabel + ")";
        }
        std::string verdict = goalText(scene.goal);
        if (!result.ran) {
            continue;
        }
        if (!verdict.empty()) {
            verdict += goalMet(scene.goal, result) ? ": met" : ": NOT met";
        }
        if (scene.measure == Measure::update) {
            std::fprintf(out,
                         "| %-62s | %6.1fus | %8s | %8s | %6s | %7s | %-6s | %5zu | %6d | %6s | "
                         "%6.2f | %-24s |\n",
                         label.c_str(), result.sceneMicroseconds, "", "", "", "", "",
                         result.ratios.size(), result.framesPerHalf, "", result.allocationsPerFrame,
                         verdict.c_str());
            continue;
        }
        std::fprintf(out,
                     "| %-62s | %8.1f | %8.1f | %8.1f | %6.3f | %7.1f | %-6s | %5zu | %6d | "
                     "%6.3f | %6.2f | %-24s |\n",
                     label.c_str(), result.extra(), quantile(result.extras, 0.25),
                     quantile(result.extras, 0.75), result.ratio(), result.baselineMicroseconds,
                     result.steady() ? "yes" : "NO", result.ratios.size(), result.framesPerHalf,
                     result.cpuRatio, result.allocationsPerFrame, verdict.c_str());
    }

    std::fprintf(out,
                 "\nWhat one frame of each scene asks of the renderer, counted by wrappers around "
                 "the SDL calls:\ncalls, textures copied from, changes of texture between "
                 "calls, and pixels blended, copied\nopaque, filled and uploaded into "
                 "textures.\n\n");
    std::fprintf(out, "| %-62s | %5s | %8s | %8s | %9s | %9s | %9s | %8s |\n", "scene", "calls",
                 "textures", "switches", "blended", "copied", "filled", "uploaded");
    printRule(out, {62, 5, 8, 8, 9, 9, 9, 8});
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const Scene& scene = scenes[i];
        const Result& result = results[i];
        if (scene.measure == Measure::update || !result.ran) {
            continue;
        }
        const RenderCounts& c = result.counts;
        std::fprintf(out, "| %-62s | %5llu | %8llu | %8llu | %9llu | %9llu | %9llu | %8llu |\n",
                     scene.label, static_cast<unsigned long long>(c.drawCalls),
                     static_cast<unsigned long long>(c.textures),
                     static_cast<unsigned long long>(c.textureSwitches),
                     static_cast<unsigned long long>(c.blendedPixels),
                     static_cast<unsigned long long>(c.opaqueCopiedPixels),
                     static_cast<unsigned long long>(c.filledPixels),
                     static_cast<unsigned long long>(c.uploadedPixels));
    }

    if (startup.empty()) {
        return;
    }
    const ProgramFigures& bareProgram = startup.front();
    std::fprintf(out,
                 "\nStart-up to the first presented frame and peak memory (VmHWM), median of "
                 "runs as child processes on the same display\n\n");
    std::fprintf(out, "| %-40s | %4s | %14s | %7s | %9s | %10s |\n", "program", "runs",
                 "first frame ms", "ratio", "VmHWM MB", "difference");
    printRule(out, {40, 4, 14, 7, 9, 10});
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

void describeRenderer(std::FILE* out, SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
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
    SDL_GetRendererOutputSize(renderer, &width, &height);
    std::fprintf(
        out, "SDL renderer: %s, output %d x %d%s%s%s%s\n", info.name, width, height,
        glRenderer != nullptr ? ", GL renderer: " : "", glRenderer != nullptr ? glRenderer : "",
        glVersion != nullptr ? ", GL version: " : "", glVersion != nullptr ? glVersion : "");
    std::fflush(out);
}

// ---- The same picture on this renderer ----

std::vector<std::uint32_t> readScreen() {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(applicationRenderer, &width, &height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(height));
    SDL_RenderReadPixels(applicationRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                         width * 4);
    return pixels;
}

struct Difference {
    int pixels = 0;
    int largestChannel = 0;
};

// What llvmpipe's linear rasteriser takes depends on what else a part of the screen holds: over
// stripes filled by SDL's own calls it takes nothing, over a plain clear every rectangle that
// lies alone. So a picture is drawn over both, frame after frame.
enum class Backdrop { stripes, plain };

// The most that three frames in turn differed by over one backdrop.
struct Differences {
    Difference stripes;
    Difference plain;
};

std::string describe(const Difference& difference) {
    return std::to_string(difference.pixels) + " (" + std::to_string(difference.largestChannel) +
           ")";
}

std::string describe(const Differences& differences) {
    return "over stripes " + describe(differences.stripes) + ", over a plain clear " +
           describe(differences.plain);
}

// Draws the picture both ways over the same backdrop and compares the colour channels.
template <typename Fast, typename Plain>
Difference compareDrawingsOnce(Backdrop kind, Fast fast, Plain plain) {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(applicationRenderer, &width, &height);
    const auto backdrop = [kind, width, height] {
        SDL_SetRenderDrawColor(applicationRenderer, 0, 0, 0, 255);
        SDL_RenderClear(applicationRenderer);
        if (kind == Backdrop::plain) {
            return;
        }
        for (int i = 0; i * 20 < width; ++i) {
            SDL_SetRenderDrawColor(applicationRenderer, static_cast<std::uint8_t>(i * 37),
                                   static_cast<std::uint8_t>(255 - i * 11), 120, 255);
            const SDL_Rect stripe{i * 20, 0, 7, height};
            SDL_RenderFillRect(applicationRenderer, &stripe);
        }
    };
    // A frame presented first: on llvmpipe at 2560 x 1440 the frame after one that drew the wave's
    // labels the plain way read back partly blank, a 1920 x 1080 corner drawn and the rest not,
    // whatever was drawn in it, until another frame had been presented.
    bareFrame();
    backdrop();
    fast();
    const std::vector<std::uint32_t> drawn = readScreen();
    backdrop();
    plain();
    const std::vector<std::uint32_t> expected = readScreen();
    SDL_RenderPresent(applicationRenderer);
    Difference difference;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if ((drawn[i] & 0xFFFFFFu) == (expected[i] & 0xFFFFFFu)) {
            continue;
        }
        difference.pixels += 1;
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>((drawn[i] >> shift) & 0xFFu);
            const int b = static_cast<int>((expected[i] >> shift) & 0xFFu);
            difference.largestChannel = std::max(difference.largestChannel, std::abs(a - b));
        }
    }
    return difference;
}

// Over each backdrop, three frames in turn, each drawn and read again where it differed: a
// drawing that differs from the plain one differs every time, while llvmpipe now and then reads
// back a band of the screen from before the frame (seen twice in many runs, at 2560 x 1440 and
// 3840 x 2160).
template <typename Fast, typename Plain>
Differences compareDrawings(Fast fast, Plain plain) {
    Differences differences;
    for (const Backdrop backdrop : {Backdrop::stripes, Backdrop::plain}) {
        Difference& most = backdrop == Backdrop::plain ? differences.plain : differences.stripes;
        for (int frame = 0; frame < 3; ++frame) {
            Difference difference = compareDrawingsOnce(backdrop, fast, plain);
            if (difference.pixels != 0) {
                difference = compareDrawingsOnce(backdrop, fast, plain);
            }
            most.pixels = std::max(most.pixels, difference.pixels);
            most.largestChannel = std::max(most.largestChannel, difference.largestChannel);
        }
    }
    return differences;
}

// The pictures of the game drawn with plain SDL calls, independently of the game's drawing code,
// for the game's drawing to be held against on the accelerated renderer.

// The wave in list order, each rock copied whole and each label drawn by two fills and the
// text, rendered now in the colour of `targeted`, blended over them. The label's geometry is stated
// here from the layout's numbers, not through the game's label code, so that a wrong place or
// size shows as differing pixels: the text's corner is the layout point asteroidWordMargin right
// of the 64 x 64 image, its text centred on the image's height; the text's box is the text's
// layout size at the screen's scale, or the rasterised text where that came out larger; the
// background reaches asteroidWordPadding beyond the box and the frame asteroidWordBorder beyond
// the background, each that many layout pixels at the scale and at least one pixel. Where a
// layout point lands is the viewport's to say.
// A running burst is drawn square by square where it comes in the list. The texts are rendered
// before, as the game renders its labels before the frames that draw them.
struct PlainText {
    Raster text;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

std::vector<PlainText> renderPlainTexts() {
    std::vector<PlainText> texts;
    for (const auto& asteroid : currentGame->asteroids) {
        PlainText& plain = texts.emplace_back();
        if (asteroid->IsAlive()) {
            const SDL_Color color =
                asteroid->targeted ? asteroidTargetedWordColor : asteroidRegularWordColor;
            renderText(asteroidFont, asteroid->word, color, applicationRenderer, plain.text,
                       plain.width, plain.height);
        }
    }
    return texts;
}

// A particle's square filled where it stands, in its colour.
void fillSquare(const Particle& particle) {
    const SDL_Rect square = applicationViewport.ToScreen(
        SDL_Rect{static_cast<int>(particle.currentX), static_cast<int>(particle.currentY),
                 particle.rectangle.w, particle.rectangle.h});
    SDL_SetRenderDrawColor(applicationRenderer, particle.red, particle.green, particle.blue, 255);
    SDL_RenderFillRect(applicationRenderer, &square);
}

// The live squares of a burst, orange, then yellow, then white, each filled on its own.
void fillBurstSquares(ExplosionParticleEffect& burst) {
    for (auto* list : {&burst.orangeParticles, &burst.yellowParticles, &burst.whiteParticles}) {
        for (const Particle& particle : *list) {
            if (particle.IsAlive()) {
                fillSquare(particle);
            }
        }
    }
}

void drawFieldPlainly(const std::vector<PlainText>& texts) {
    const Viewport& view = applicationViewport;
    const auto pixels = [&view](std::int32_t layoutLength) {
        return std::max(1, static_cast<std::int32_t>(std::floor(layoutLength * view.scale + 0.5)));
    };
    for (std::size_t i = 0; i < currentGame->asteroids.size(); ++i) {
        const auto& asteroid = currentGame->asteroids[i];
        if (!asteroid->IsAlive()) {
            if (asteroid->explosion && !asteroid->explosion->IsExpired()) {
                fillBurstSquares(*asteroid->explosion);
            }
            continue;
        }
        const SDL_Rect image{static_cast<int>(asteroid->x), static_cast<int>(asteroid->y), 64, 64};
        const SDL_Rect imagePixels = view.ToScreen(image);
        SDL_RenderCopy(applicationRenderer, asteroidTexture.get(), nullptr, &imagePixels);
        const SDL_Color color =
            asteroid->targeted ? asteroidTargetedWordColor : asteroidRegularWordColor;
        const PlainText& plain = texts[i];
        SDL_Rect drawn{0, 0, plain.text.Area().w, plain.text.Area().h};
        const SDL_Point corner = view.ToScreen(
            SDL_Point{image.x + 64 + asteroidWordMargin, image.y + 32 - plain.height / 2});
        drawn.x = corner.x;
        drawn.y = corner.y;
        const std::int32_t boxWidth = std::max(pixels(plain.width), drawn.w);
        const std::int32_t boxHeight = std::max(pixels(plain.height), drawn.h);
        const std::int32_t padding = pixels(asteroidWordPadding);
        const std::int32_t border = pixels(asteroidWordBorder);
        const SDL_Rect background{corner.x - padding, corner.y - padding, boxWidth + 2 * padding,
                                  boxHeight + 2 * padding};
        const SDL_Rect frame{background.x - border, background.y - border,
                             background.w + 2 * border, background.h + 2 * border};
        SDL_SetRenderDrawColor(applicationRenderer, color.r, color.g, color.b, 255);
        SDL_RenderFillRect(applicationRenderer, &frame);
        SDL_SetRenderDrawColor(applicationRenderer, 0, 43, 54, 255);
        SDL_RenderFillRect(applicationRenderer, &background);
        SDL_RenderCopy(applicationRenderer, plain.text.get(), nullptr, &drawn);
    }
}

// A text rendered now, whole and unscaled, with its top-left corner at a corner of the layout.
void copyText(TTF_Font* font, const std::string& text, SDL_Color color, SDL_Point layoutCorner) {
    const SurfacePtr surface = renderBlended(font, text, color);
    const TexturePtr texture =
        adoptTexture(SDL_CreateTextureFromSurface(applicationRenderer, surface.get()));
    const SDL_Point corner = applicationViewport.ToScreen(layoutCorner);
    const SDL_Rect onScreen{corner.x, corner.y, surface->w, surface->h};
    SDL_RenderCopy(applicationRenderer, texture.get(), nullptr, &onScreen);
}

void copyLabel(Text& label, SDL_Point layoutCorner) {
    copyText(label.font.OpenForScreen(applicationViewport), label.content,
             SDL_Color{255, 255, 255, 255}, layoutCorner);
}

// Every star on the screen a filled rectangle.
void fillEveryStar() {
    SDL_SetRenderDrawColor(applicationRenderer, 255, 255, 255, 255);
    for (const Background* layer :
         {&application.background1, &application.background2, &application.background3}) {
        for (const Star& star : layer->stars) {
            if (star.x < 0.0f || star.x > static_cast<float>(ScreenWidth) || star.y < 0.0f ||
                star.y > static_cast<float>(ScreenHeight)) {
                continue;
            }
            const SDL_Rect square = applicationViewport.ToScreen(
                SDL_Rect{static_cast<int>(star.x), static_cast<int>(star.y), star.rectangle.w,
                         star.rectangle.h});
            SDL_RenderFillRect(applicationRenderer, &square);
        }
    }
}

// The exhaust square by square, orange then yellow, and the ship copied over it.
void drawShipPlainly() {
    JetBeamParticleEffect& beam = currentPlayer->jetBeam;
    for (std::vector<Particle>* list : {&beam.orangeParticles, &beam.yellowParticles}) {
        for (const Particle& particle : *list) {
            fillSquare(particle);
        }
    }
    const SDL_Rect ship = applicationViewport.ToScreen(currentPlayer->rectangle);
    SDL_RenderCopy(applicationRenderer, currentPlayer->texture.get(), nullptr, &ship);
}

// The small stars spread over the menu's labels and the big one on the title, where a star and
// a label's ink meet.
void starsOnTheMenuLabels() {
    const auto labels = menuLabels();
    std::size_t i = 0;
    for (Background* layer : {&application.background1, &application.background2}) {
        for (Star& star : layer->stars) {
            const auto& [label, corner] = labels[i % labels.size()];
            star.x = static_cast<float>(corner.x + static_cast<int>(i * 37) % label->Width());
            star.y = static_cast<float>(corner.y + static_cast<int>(i * 11) % label->Height());
            ++i;
        }
    }
    application.background3.stars[0].x = static_cast<float>(ScreenWidth / 2);
    application.background3.stars[0].y = static_cast<float>(128 + menuLogo->Height() / 2);
}

// The stars, then each label's white text blended over them.
void drawMenuPlainly() {
    SDL_SetRenderDrawColor(applicationRenderer, 0, 0, 0, 255);
    SDL_RenderClear(applicationRenderer);
    fillEveryStar();
    for (const auto& [label, corner] : menuLabels()) {
        copyLabel(*label, corner);
    }
}

void drawMenu() {
    SDL_SetRenderDrawColor(applicationRenderer, 0, 0, 0, 255);
    SDL_RenderClear(applicationRenderer);
    application.DrawStars();
    drawMainMenu();
}

// The game's texts where the layout puts them: Earth and the score in the bottom-right corner,
// 16 pixels in and 8 up; the overlays centred on the upper third, the final score 64 pixels
// below "GAME OVER"; the typed-word box, 350 x 37 with 5 pixels of padding and a border of 1,
// 16 pixels above the bottom edge, its frame filled whole and its background over it, and the
// typed word at its inner corner.
void drawGameTextsPlainly() {
    const std::int32_t scoreHeight = hudScore->Height();
    copyLabel(*hudEarth, SDL_Point{ScreenWidth - hudEarth->Width() - 16,
                                   ScreenHeight - hudEarth->Height() - 8 - scoreHeight});
    copyLabel(*hudScore,
              SDL_Point{ScreenWidth - hudScore->Width() - 16, ScreenHeight - scoreHeight - 8});
    copyLabel(*overlayLevel, SDL_Point{ScreenWidth / 2 - overlayLevel->Width() / 2,
                                       ScreenHeight / 3 - overlayLevel->Height() / 2});
    copyLabel(*overlayGameOver, SDL_Point{ScreenWidth / 2 - overlayGameOver->Width() / 2,
                                          ScreenHeight / 3 - overlayGameOver->Height() / 2});
    copyLabel(*overlayScore, SDL_Point{ScreenWidth / 2 - overlayScore->Width() / 2,
                                       ScreenHeight / 3 - overlayScore->Height() / 2 +
                                           overlayGameOver->Height() + 64});
    const SDL_Rect box{ScreenWidth / 2 - 175 - 5, ScreenHeight - 37 - 5 - 16, 360, 47};
    const SDL_Rect boxPixels = applicationViewport.ToScreen(box);
    const SDL_Rect frame = applicationViewport.Around(boxPixels, 1);
    SDL_SetRenderDrawColor(applicationRenderer, 38, 139, 210, 255);
    SDL_RenderFillRect(applicationRenderer, &frame);
    SDL_SetRenderDrawColor(applicationRenderer, 0, 43, 54, 255);
    SDL_RenderFillRect(applicationRenderer, &boxPixels);
    copyText(currentWordFont.OpenForScreen(applicationViewport), currentWord + "_",
             SDL_Color{238, 232, 213, 255}, SDL_Point{box.x + 5, box.y + 5});
}

void drawGameTexts() {
    drawLevel(0.0f);
    drawGameOver();
    drawHUD();
    drawCurrentWord();
}

// Whether the game's drawing gives the plain pictures on this (accelerated) renderer.
void compareOnThisRenderer(std::FILE* out) {
    // The busy scene's wave, its first asteroid targeted and a running burst in the middle of
    // the list, so that the rocks and labels after it must wait for it.
    levelTwentyScene(3, 0);
    currentGame->asteroids.front()->Target();
    auto& asteroids = currentGame->asteroids;
    std::rotate(asteroids.begin() + 12, asteroids.end() - 1, asteroids.end());
    const std::vector<PlainText> plainTexts = renderPlainTexts();
    const Differences field = compareDrawings([] { currentGame->Draw(applicationRenderer); },
                                              [&plainTexts] { drawFieldPlainly(plainTexts); });
    const Differences ship =
        compareDrawings([] { currentPlayer->Draw(applicationRenderer); }, drawShipPlainly);
    // The busy scene's three live bursts, each in its picture and each square filled on its own.
    levelTwentyScene(3, 0);
    const Differences bursts = compareDrawings(
        [] {
            for (const auto& asteroid : liveAsteroids) {
                asteroid->explosion->Draw(applicationRenderer);
            }
        },
        [] {
            for (const auto& asteroid : liveAsteroids) {
                fillBurstSquares(*asteroid->explosion);
            }
        });
    // Every text of a game at once: a word typed, the level announced, the game over.
    keyPressScene();
    levelTimeLeft = levelTimeToShow;
    gameOver = true;
    overlayScore->Update("Your score: 1234", applicationRenderer);
    const Differences texts = compareDrawings(drawGameTexts, drawGameTextsPlainly);
    gameOver = false;
    menuScene();
    starsOnTheMenuLabels();
    const Differences menu = compareDrawings(drawMenu, drawMenuPlainly);
    menuScene();
    const Differences stars = compareDrawings([] { application.DrawStars(); }, fillEveryStar);
    std::fprintf(out,
                 "on this renderer, against the same pictures drawn with plain SDL calls, the "
                 "most of three frames (pixels that differ, largest channel difference; only a "
                 "scaled image may differ, by up to 3):\n"
                 "  the busy wave, its labels on their page and a burst among them: %s\n"
                 "  the ship and its exhaust: %s\n  3 live bursts: %s\n"
                 "  the game's texts and the typed-word box: %s\n  the menu over the stars: %s\n"
                 "  the starfield: %s\n",
                 describe(field).c_str(), describe(ship).c_str(), describe(bursts).c_str(),
                 describe(texts).c_str(), describe(menu).c_str(), describe(stars).c_str());
    std::fflush(out);
}

// What is held still so that two halves of a pair differ only by the scene: llvmpipe draws in
// the calling thread (no hand-off to rasterizer threads that the scheduler may place anywhere),
// and the whole process stays on one CPU. Both can be overridden from the environment
// (LP_NUM_THREADS, BENCH_CPU=-1 to leave the affinity alone).
std::string pinForSteadyFigures() {
    setenv("LP_NUM_THREADS", "0", 0);
    const char* cpuText = std::getenv("BENCH_CPU");
    const int cpu = cpuText != nullptr ? std::atoi(cpuText) : 1;
    std::string pinned = std::string("LP_NUM_THREADS=") + std::getenv("LP_NUM_THREADS");
    if (cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        if (sched_setaffinity(0, sizeof set, &set) == 0) {
            pinned += ", bench on CPU " + std::to_string(cpu);
        } else {
            pinned += ", CPU affinity not set";
        }
    }
    return pinned;
}

}  // namespace
}  // namespace meteorkeys::bench

int main(int argc, char** argv) {
    using namespace meteorkeys::bench;

    std::vector<char*> arguments{argv[0]};
    int startupRuns = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--startup_runs=", 0) == 0) {
            startupRuns = std::atoi(argument.c_str() + 15);
        } else if (argument.rfind("--pairs=", 0) == 0) {
            pairsPerRound = std::max(4, std::atoi(argument.c_str() + 8));
        } else if (argument.rfind("--seconds_per_scene=", 0) == 0) {
            secondsPerScene = std::atof(argument.c_str() + 20);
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
    std::cout.flush();
    std::FILE* out = reportApartFromTheGame("bench");
    if (out == nullptr) {
        return 1;
    }
    // The library's own lines go to standard error, which is not redirected.
    const std::string pinned = pinForSteadyFigures();

    std::vector<ProgramFigures> startup;
    const std::string loadBefore = loadAverage();
    {
        std::optional<meteorkeys::Display> display;
        try {
            display.emplace();
        } catch (const meteorkeys::FatalError& error) {
            std::fprintf(stderr, "bench: %s\n", error.what());
            return 1;
        }
        meteorkeys::applicationRenderer = display->renderer();
        meteorkeys::fitToScreen();
        describeRenderer(out, display->renderer());
        std::fprintf(out, "pinned: %s\n", pinned.c_str());
        compareOnThisRenderer(out);

        registerBenchmarks();
        benchmark::ConsoleReporter reporter;
        reporter.SetOutputStream(&std::cerr);
        reporter.SetErrorStream(&std::cerr);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // Everything that holds a texture lets go while the renderer still exists.
        inertAsteroids.clear();
        liveAsteroids.clear();
        movingBurstStates = {};
        meteorkeys::resetAllState();
        meteorkeys::applicationRenderer = nullptr;
    }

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
    printTable(out, startup);
    std::fflush(out);
    benchmark::Shutdown();
    return 0;
}

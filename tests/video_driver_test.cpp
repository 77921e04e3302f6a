#include "video_driver.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <link.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace meteorkeys {

void PrintTo(const SdlRelease& release, std::ostream* out) {
    *out << release.major << '.' << release.minor << '.' << release.patch;
}

void PrintTo(const VideoHints& hints, std::ostream* out) {
    *out << "SDL_VIDEODRIVER=" << (hints.videoDriver != nullptr ? hints.videoDriver : "(unset)")
         << (hints.withoutLibdecor ? ", SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR=0" : "");
}

namespace testing {
namespace {

struct SessionCase {
    const char* waylandDisplay;
    const char* sessionType;
    bool wayland;
};

// A Wayland display named, or a session that says it is Wayland's (in any case, as SDL reads
// it); an X11 or text session without one, or nothing said at all (su, ssh -X), is not.
TEST(VideoDriverTest, AWaylandSessionIsOneWithAWaylandDisplayOrOfThatType) {
    const SessionCase cases[] = {
        {"wayland-0", nullptr, true}, {"wayland-1", "x11", true}, {nullptr, "wayland", true},
        {nullptr, "Wayland", true},   {"", "wayland", true},      {nullptr, "x11", false},
        {nullptr, "tty", false},      {nullptr, "", false},       {nullptr, nullptr, false},
        {"", nullptr, false},         {"", "x11", false},
    };
    for (const SessionCase& session : cases) {
        EXPECT_EQ(inWaylandSession(session.waylandDisplay, session.sessionType), session.wayland)
            << "WAYLAND_DISPLAY=" << (session.waylandDisplay ? session.waylandDisplay : "(unset)")
            << " XDG_SESSION_TYPE=" << (session.sessionType ? session.sessionType : "(unset)");
    }
}

struct HintsCase {
    Session session;
    SdlRelease sdl;
    VideoHints hints;
};

// Wayland first in a Wayland session on SDL 2 and SDL 3 alike, X11 first where the seat has no
// keyboard at start, Wayland never tried outside a Wayland session; libdecor kept out on the
// releases whose window never shows when the compositor asks it to decorate itself, SDL 2
// before 2.30.0 and SDL 3 before 3.2.18 (the 3.1 previews too), and there only where the
// compositor negotiates decorations and so can ask.
TEST(VideoDriverTest, TheDriversAndTheLibdecorHintFollowTheSessionAndTheSdl) {
    constexpr const char* wayland = "wayland,x11,kmsdrm";
    constexpr const char* x11 = "x11,kmsdrm";
    constexpr const char* x11First = "x11,wayland,kmsdrm";
    // KWin and sway negotiate decorations; mutter and weston do not.
    constexpr Session kwin{true, true, true};
    constexpr Session mutter{true, true, false};
    constexpr Session noKeyboard{true, false, true};
    constexpr Session x11Session{false, true, false};
    const HintsCase cases[] = {
        {kwin, SdlRelease{2, 26, 5}, {wayland, true}},
        {kwin, SdlRelease{2, 28, 5}, {wayland, true}},
        {kwin, SdlRelease{2, 30, 0}, {wayland, false}},
        {kwin, SdlRelease{2, 32, 10}, {wayland, false}},
        {kwin, SdlRelease{3, 1, 6}, {wayland, true}},
        {kwin, SdlRelease{3, 2, 10}, {wayland, true}},
        {kwin, SdlRelease{3, 2, 17}, {wayland, true}},
        {kwin, SdlRelease{3, 2, 18}, {wayland, false}},
        {kwin, SdlRelease{3, 3, 2}, {wayland, false}},
        {kwin, SdlRelease{3, 4, 0}, {wayland, false}},
        {kwin, SdlRelease{3, 4, 18}, {wayland, false}},
        // No compositor's request to decorate to fear: libdecor's decorations from the start.
        {mutter, SdlRelease{2, 26, 5}, {wayland, false}},
        {mutter, SdlRelease{3, 2, 10}, {wayland, false}},
        {mutter, SdlRelease{3, 4, 18}, {wayland, false}},
        // Outside a Wayland session SDL makes no Wayland window to decorate.
        {x11Session, SdlRelease{2, 26, 5}, {x11, false}},
        {x11Session, SdlRelease{2, 32, 10}, {x11, false}},
        {x11Session, SdlRelease{3, 2, 10}, {x11, false}},
        {x11Session, SdlRelease{3, 4, 18}, {x11, false}},
        // A seat with no keyboard at start: X11 first, whose window any keyboard reaches.
        {noKeyboard, SdlRelease{2, 26, 5}, {x11First, true}},
        {noKeyboard, SdlRelease{3, 2, 10}, {x11First, true}},
        {noKeyboard, SdlRelease{3, 4, 18}, {x11First, false}},
        {Session{true, false, false}, SdlRelease{2, 26, 5}, {x11First, false}},
        {Session{false, false, false}, SdlRelease{2, 26, 5}, {x11, false}},
    };
    for (const HintsCase& c : cases) {
        EXPECT_EQ(videoHintsFor(c.session, c.sdl), c.hints)
            << (c.session.wayland ? "a Wayland session" : "no Wayland session")
            << (c.session.keyboardAtStart ? "" : " with no keyboard at start")
            << (c.session.negotiatesDecorations ? ", decorations negotiated" : "") << " on SDL "
            << ::testing::PrintToString(c.sdl);
    }
}

// SDL 2 keeps out of the XIM server by itself when XMODIFIERS names IBus or fcitx; every SDL 3
// so far talks to it, the 3.1 previews too, and waits on it.
TEST(VideoDriverTest, OnlySdl3IsKeptOutOfTheXimServer) {
    const std::pair<SdlRelease, bool> cases[] = {
        {{2, 26, 5}, false}, {{2, 32, 10}, false}, {{3, 1, 10}, true},
        {{3, 2, 10}, true},  {{3, 4, 14}, true},
    };
    for (const auto& [sdl, keptOut] : cases) {
        EXPECT_EQ(keepsOutOfXimServer(sdl), keptOut) << "SDL " << ::testing::PrintToString(sdl);
    }
}

// The SDL 3 library this process has loaded, by the release in its file's name (Debian's
// libSDL3.so.0 is a link to libSDL3.so.0.MINOR.MICRO), not by asking it.
std::optional<SdlRelease> sdl3ReleaseByFileName() {
    std::optional<SdlRelease> found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name == nullptr ||
                std::strstr(info->dlpi_name, "/libSDL3.so") == nullptr) {
                return 0;
            }
            char path[PATH_MAX];
            if (realpath(info->dlpi_name, path) == nullptr) {
                return 0;
            }
            SdlRelease release{3, 0, 0};
            const char* name = std::strrchr(path, '/') + 1;
            if (std::sscanf(name, "libSDL3.so.0.%d.%d", &release.minor, &release.patch) == 2) {
                *static_cast<std::optional<SdlRelease>*>(data) = release;
            }
            return 0;
        },
        &found);
    return found;
}

// On sdl2-compat the SDL2 API says 2.32.x whatever SDL 3 is underneath; SDL 3's own release is
// the one its library file carries, and the game goes by it. On SDL 2 itself there is no SDL 3,
// and the game goes by SDL 2's own release.
TEST(VideoDriverTest, TheSdlIsTheSdl3OfTheLoadedLibraryOrSdl2Itself) {
    SDL_version linked{};
    SDL_GetVersion(&linked);
    const SdlRelease sdl2{linked.major, linked.minor, linked.patch};
    const std::optional<SdlRelease> byFileName = sdl3ReleaseByFileName();
    EXPECT_EQ(sdl3Release(), byFileName) << "SDL2 API " << ::testing::PrintToString(sdl2);
    EXPECT_EQ(sdlRelease(), byFileName.value_or(sdl2));
    if (!byFileName) {
        EXPECT_LT(sdl2, (SdlRelease{2, 32, 50}))
            << "sdl2-compat without a libSDL3.so.0.MINOR.MICRO among the loaded libraries";
    }
}

// Hints of default priority: a player's SDL_VIDEODRIVER (here the tests' dummy driver) wins.
TEST(VideoDriverTest, ThePlayersVideoDriverWins) {
    const char* players = std::getenv("SDL_VIDEODRIVER");
    ASSERT_NE(players, nullptr) << "the unit tests run with SDL_VIDEODRIVER set";
    requestVideoDriver();
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_VIDEODRIVER), players);
}

// What Xlib reads as SDL opens its input method: the player's own on SDL 2, Xlib's own on SDL 3.
TEST(VideoDriverTest, SdlThreeGetsXlibsOwnInputMethod) {
    const char* before = std::getenv("XMODIFIERS");
    const std::optional<std::string> players =
        before != nullptr ? std::optional<std::string>(before) : std::nullopt;
    setenv("XMODIFIERS", "@im=fcitx", 1);
    requestVideoDriver();
    EXPECT_STREQ(std::getenv("XMODIFIERS"),
                 keepsOutOfXimServer(sdlRelease()) ? "@im=none" : "@im=fcitx")
        << "SDL " << ::testing::PrintToString(sdlRelease());
    if (players) {
        setenv("XMODIFIERS", players->c_str(), 1);
    } else {
        unsetenv("XMODIFIERS");
    }
}

}  // namespace
}  // namespace testing
}  // namespace meteorkeys

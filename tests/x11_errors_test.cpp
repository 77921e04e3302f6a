#include "x11_errors.h"

#include <gtest/gtest.h>

#include <vector>

// After GoogleTest, whose own names Xlib's macros (None, Bool) would replace.
#include <X11/Xlib.h>

namespace meteorkeys::testing {
namespace {

// The error codes that reached the handler installed before, standing in for Xlib's own, which
// would end the program.
std::vector<int> passedOn;

int recordError(::Display*, XErrorEvent* error) {
    passedOn.push_back(error->error_code);
    return 0;
}

// Xlib's handler is one per process, and none of these tests needs a display to set it.
class X11ErrorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        passedOn.clear();
        before_ = XSetErrorHandler(recordError);
    }
    void TearDown() override { XSetErrorHandler(before_); }

    // What Xlib would call now for an error of this code.
    static void raise(int code) {
        const XErrorHandler current = XSetErrorHandler(recordError);
        XSetErrorHandler(current);
        XErrorEvent error{};
        error.error_code = static_cast<unsigned char>(code);
        current(nullptr, &error);
    }

private:
    XErrorHandler before_ = nullptr;
};

TEST_F(X11ErrorsTest, AWindowThatHasGoneIsLetGoAndEveryOtherErrorPassedOn) {
    {
        const VanishedWindowsTolerated tolerated;
        for (const int code : {BadWindow, BadDrawable, BadMatch, BadAlloc, BadValue, BadWindow}) {
            raise(code);
        }
    }
    EXPECT_EQ(passedOn, (std::vector<int>{BadDrawable, BadMatch, BadAlloc, BadValue}));
}

TEST_F(X11ErrorsTest, TheHandlerSetBeforeIsBackOnceItGoes) {
    { const VanishedWindowsTolerated tolerated; }
    raise(BadWindow);
    EXPECT_EQ(passedOn, std::vector<int>{BadWindow});
}

}  // namespace
}  // namespace meteorkeys::testing

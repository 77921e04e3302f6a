#pragma once

// SDL 3's own event queue, for a process whose SDL2 API is sdl2-compat on SDL 3. Kept apart from
// the rest of the tests: SDL 3's headers and SDL 2's declare the same names and cannot meet in
// one file.

namespace meteorkeys::testing {

// Queues a text-input event carrying `text` in SDL 3's queue, which sdl2-compat's event pump
// reads into the SDL 2 event that a keyboard's text becomes. `text` must outlive the event.
// Returns nullptr once queued, or why it could not be.
const char* pushSdl3TextInput(const char* text);

}  // namespace meteorkeys::testing

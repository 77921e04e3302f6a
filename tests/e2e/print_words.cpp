// Prints the words an asteroid can carry, one a line, so that the end-to-end scripts play with
// the game's own list rather than a copy of it.

#include <cstdio>

#include "game.h"

int main() {
    for (const std::string& word : meteorkeys::wordList) {
        std::printf("%s\n", word.c_str());
    }
    return 0;
}

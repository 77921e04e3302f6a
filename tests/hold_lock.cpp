// Holds the package manager's kind of lock on each file given, as apt and dpkg take theirs: an
// fcntl write lock on the whole file, which flock(1) neither takes nor sees. Prints "held" once
// every lock is taken and keeps them until it is ended by a signal.
//
// Usage: meteorkeys_hold_lock FILE...
// Exits with status 1, saying why on standard error, when a file cannot be opened or locked.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int index = 1; index < argc; ++index) {
        const int file = open(argv[index], O_RDWR | O_CREAT | O_CLOEXEC, 0640);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (file < 0 || fcntl(file, F_SETLK, &lock) != 0) {
            std::fprintf(stderr, "meteorkeys_hold_lock: cannot lock %s: %s\n", argv[index],
                         std::strerror(errno));
            return 1;
        }
    }
    std::printf("held\n");
    std::fflush(stdout);
    for (;;) {
        pause();
    }
}

// The local services as a process of their own: prints "listening 127.0.0.1:PORT" and serves
// until its standard input closes, which happens when the game that started it ends.
#include <unistd.h>

#include <cstdio>

#include "local_services/local_services.h"

int main() {
    local_services::Server server;
    if (!server.Start()) {
        std::fprintf(stderr, "glimmerfall-services: cannot listen on loopback\n");
        return 1;
    }
    std::printf("listening 127.0.0.1:%d\n", server.Port());
    std::fflush(stdout);
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    server.Stop();
    return 0;
}

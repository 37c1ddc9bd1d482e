// Glimmerfall: the game's entry point.

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <string>

#include "host/core/app.h"
#include "host/core/log.h"

int main(int argc, char** argv) {
    CLI::App cli{"Glimmerfall, a tap-to-clear tile puzzle game"};
    host::AppOptions options;
    int frames = 0;
    cli.add_option("--data-dir", options.dataDir, "Folder for saved progress (default: the XDG data folder)");
    cli.add_option("--frames", frames, "Quit after this many frames (0: run until closed)");
    cli.add_flag("--virtual-clock", options.virtualClock, "Step a fixed 1/60 s per frame");
    CLI11_PARSE(cli, argc, argv);

    host::App app(options);
    app.RunStartup();
    if (frames > 0) {
        for (int i = 0; i < frames && !app.IsQuitting(); ++i)
            app.RunFrame(1.0 / 60);
        host::LogInfo("Glimmerfall", "ran {} frames", frames);
        return EXIT_SUCCESS;
    }
    app.Run();
    return EXIT_SUCCESS;
}

#pragma once
// Puts the solver runner and the play records into a game: the game's solver handler and result
// header in the runner, the play-record handler and header, and the play page's level starts
// and ends into the play-record sender. An unattended run (key=value arguments) starts its solver
// run once the main page is up and the account is signed in, and ends the app when it is done.

namespace host {
class App;
}

namespace devtools {

void InstallSolverTools(host::App& app);

}  // namespace devtools

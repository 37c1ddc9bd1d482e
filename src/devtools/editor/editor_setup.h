#pragma once
// What the level editor adds to an app that carries the developer tools: its prefab tags, its
// page ("EditPage") and its entry, the E key on the main page and the play page.

namespace host {
class App;
}

namespace devtools {

void InstallEditor(host::App& app);
// The editor's entry shortcut, once the shortcuts are switched on.
void AddEditorEntryKey();
// Changes to the editor's page while developer mode is on; false (and nothing happens) otherwise
// and on the editor's own page.
bool OpenEditor();

}  // namespace devtools

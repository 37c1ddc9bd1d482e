/*
 * Splits the atlas load in two: Start loads the named atlases before it returns, then gives each
 * remaining one a future and hooks Poll to the frame loop. Poll moves the results into the sprite
 * library on the frame loop's thread, so the loading threads never share the library. PreloadState
 * carries the futures and the ready flag between the two.
 */
#include "platform/startup/content_preload.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>

#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/resources.h"
#include "host/render/sprite.h"

namespace platform {

namespace {

struct Loaded {
    host::Ref<host::render::SpriteAtlas> atlas;
    std::string error;
};

struct PreloadState {
    bool started = false;
    // True from the outset, so IsReady holds nobody up when Start never ran or left nothing for
    // the threads.
    bool ready = true;
    std::vector<std::future<Loaded>> pending;
    host::Subscription poll;
};

Loaded LoadAtlas(std::string path) {
    Loaded loaded;
    loaded.atlas = host::render::SpriteAtlas::Load(path, &loaded.error);
    return loaded;
}

void Poll() {
    auto& state = host::App::Get().Service<PreloadState>();
    // One unfinished future postpones the whole batch to a later frame; the zero wait keeps the
    // frame from blocking. This relies on std::launch::async, since a deferred future would never
    // report ready.
    for (auto& future : state.pending)
        if (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    auto& library = host::App::Get().Service<host::render::SpriteLibrary>();
    for (auto& future : state.pending) {
        Loaded loaded = future.get();
        if (loaded.atlas) {
            library.Add(std::move(loaded.atlas));
        } else {
            host::LogError("ContentPreload", "an atlas does not load: {}", loaded.error);
        }
    }
    state.pending.clear();
    state.ready = true;
    state.poll = {};
}

}  // namespace

void ContentPreload::Start(host::App& app, std::vector<std::string> first) {
    auto& state = app.Service<PreloadState>();
    if (state.started) return;
    state.started = true;
    namespace fs = std::filesystem;
    const fs::path folder = app.Service<host::Resources>().Root() / "atlases";
    std::vector<std::string> rest;
    // With an error code, a missing folder gives an empty range instead of an exception.
    std::error_code code;
    for (const auto& entry : fs::directory_iterator(folder, code))
        if (entry.path().extension() == ".json") rest.push_back(entry.path().stem().string());
    // Directory order is unspecified; sorting fixes the order in which atlases join the library,
    // whichever thread finishes first.
    std::sort(rest.begin(), rest.end());

    auto& library = app.Service<host::render::SpriteLibrary>();
    for (const auto& name : first) {
        auto it = std::find(rest.begin(), rest.end(), name);
        if (it == rest.end()) continue;
        // Erasing keeps the threads from loading it again, and makes a repeated name in `first` a
        // no-op.
        rest.erase(it);
        Loaded loaded = LoadAtlas((folder / name).string());
        if (loaded.atlas) {
            library.Add(std::move(loaded.atlas));
        } else {
            host::LogError("ContentPreload", "an atlas does not load: {}", loaded.error);
        }
    }
    if (rest.empty()) return;
    state.ready = false;
    // Each decodes on a thread of its own; nothing on them touches the app.
    for (const auto& name : rest)
        state.pending.push_back(std::async(std::launch::async, LoadAtlas, (folder / name).string()));
    state.poll = app.OnFrame(host::FrameSlot::EarlyUpdate, &Poll);
}

bool ContentPreload::IsReady() {
    return host::App::Get().Service<PreloadState>().ready;
}

}  // namespace platform

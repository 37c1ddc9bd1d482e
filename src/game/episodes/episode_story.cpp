/*
 * Keeps the scripted steps of the episode positions and plays them one after another in a
 * coroutine. ShowStory looks the steps up by the key of the current position, then opens popups or
 * drives the scene's objects, and waits for a step to end before the next begins unless it is an
 * immediate one. The steps hold no dialogue text: that is read from the data table once, into a
 * cache kept as an app service, and Lines finds it there by the step's key.
 */
#include "game/episodes/episode_story.h"

#include <fmt/format.h>

#include "game/economy/popups/popup_names.h"
#include "game/episodes/episode_manager.h"
#include "game/episodes/renovation_scene.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "ui/popup/popup_manager.h"

namespace game::episode {

namespace {

constexpr const char* kLog = "Episode";

using Info = EpisodeStoryData::Info;
using Type = EpisodeStoryData::Type;

Info Dialogue(std::string key) {
    return {Type::Dialogue, std::move(key), {}};
}
// The empty meta makes ShowStory fall back to the state "on".
Info Effect(std::string path) {
    return {Type::Effect, std::move(path), {}};
}
Info Effect(std::string path, std::string state) {
    return {Type::Effect, std::move(path), std::move(state)};
}
// A scene step on the current task's object, with no state.
Info Scene() {
    // A path of nullopt is kept apart from the empty string that some steps of episode 5 pass;
    // both reach the scene as they are. The empty meta lets TaskIndexOf pick the current task.
    return {Type::Renovation, std::nullopt, {}};
}
Info Scene(std::string state) {
    return {Type::Renovation, std::move(state), {}};
}
Info Scene(std::string state, int task) {
    return {Type::Renovation, std::move(state), task};
}
// ShowStory does not await this kind, so the next step begins a frame later even if the animation
// still runs.
Info Now(std::string state) {
    return {Type::Renovation_Immediately, std::move(state), {}};
}
// The task has to enter the any as an int, because TaskIndexOf casts to exactly that type.
Info Now(std::string state, int task) {
    return {Type::Renovation_Immediately, std::move(state), task};
}

std::map<std::string, std::vector<Info>> Build() {
    std::map<std::string, std::vector<Info>> map;
    // Every position of the catalogue starts as one scene step on its task's object.
    const auto plain = [&](int episode, int lastTask) {
        // lastTask is included: plain(2, 12) fills "2/0" to "2/12", which is 13 entries.
        for (int t = 0; t <= lastTask; ++t)
            map[fmt::format("{}/{}", episode, t)] = {Scene()};
    };
    // These defaults must come before the assignments below, which replace some of them: "2/1"
    // ends up with four steps, while "2/3" keeps its single scene step.
    plain(2, 12);
    for (const int jigsaw : {3, 4, 6, 7})
        plain(jigsaw, 15);
    const std::string spell = "Episode/Episode_Spell";
    map["0/0"] = {Effect("Episode/00/Episode_00_01"), Dialogue("0/0"), Effect("Episode/00/Episode_00_02")};
    map["1/0"] = {Dialogue("1/0")};
    map["1/1"] = {Effect("Episode/01/Episode_01_01"), Scene(), Dialogue("1/1")};
    map["1/2"] = {Effect("Episode/01/Episode_01_02"), Scene(), Dialogue("1/2"), Dialogue("1/3")};
    map["1/3"] = {Effect("Episode/01/Episode_01_03"), Dialogue("1/4")};
    map["2/1"] = {Dialogue("2/0"), Effect(spell, "01"), Scene(), Dialogue("2/1")};
    map["2/7"] = {Scene(), Dialogue("2/2"), Effect("Episode/02/Episode_02_01"), Scene("meta_07_idle"),
                  Dialogue("2/3")};
    map["2/8"] = {Effect(spell, "02"), Scene(), Dialogue("2/4")};
    map["2/11"] = {Scene(), Dialogue("2/5")};
    map["2/12"] = {Effect(spell, "01"), Effect("Episode/02/Episode_02_03", "on_stamp"), Dialogue("2/6")};
    // An explicit index lets a story move objects other than the current task's: under "5/0" the
    // current task is 0, yet the last step plays "body" on task 2.
    map["5/0"] = {Scene("open"),   Dialogue("5/0"), Scene("on", 0),  Scene("meta01idle"),
                  Dialogue("5/1"), Scene("on", 1),  Dialogue("5/2"), Scene("body", 2)};
    map["5/1"] = {Effect(spell, "01"), Scene("on", 2), Dialogue("5/3"), Now("off", 3)};
    map["5/2"] = {Effect(spell, "02"), Scene("on", 3), Scene("meta02idle"), Dialogue("5/4"),
                  Now("Episode_03_05", 4)};
    map["5/3"] = {Now("hide"), Effect(spell, "03"), Scene("meta03"), Dialogue("5/5"), Now("off", 5)};
    map["5/4"] = {Effect(spell, "04"), Scene("on", 5), Dialogue("5/6"), Now("hide")};
    map["5/5"] = {Scene("01", 6), Dialogue("5/7"), Scene("02idle", 6)};
    map["5/6"] = {Scene("03", 6), Dialogue("5/8")};
    map["5/7"] = {Scene("04", 6), Dialogue("5/9"), Now("off", 7)};
    map["5/8"] = {Scene("on", 7), Dialogue("5/10"), Scene("00", 8)};
    map["5/9"] = {Scene("01", 8), Dialogue("5/11")};
    map["5/10"] = {Dialogue("5/12"), Scene("02", 8), Dialogue("5/13")};
    map["5/11"] = {Effect(spell, "05"), Scene("03", 8),   Dialogue("5/14"),     Now("hide"),
                   Scene("open"),       Now("03idle", 8), Now("03moveIdle", 8), Dialogue("5/15"),
                   Now("01idle", 8),    Now("idle", 8)};
    map["5/12"] = {Scene("04", 8), Scene("05", 8),   Dialogue("5/16"), Now("hide"),     Scene("open"),
                   Now("00", 9),   Dialogue("5/17"), Scene("01", 9),   Scene("00", 10), Dialogue("5/18")};
    map["5/13"] = {Dialogue("5/19")};
    map["5/14"] = {Scene("01", 10),
                   Dialogue("5/20"),
                   Scene("", 11),
                   Dialogue("5/21"),
                   Effect("Episode/05/Episode_05_13", "on_stamp"),
                   Dialogue("5/22"),
                   Scene("", 13)};
    map["5/15"] = {Scene("", 13), Dialogue("5/23"), Scene("", 14)};
    return map;
}

// The optional tells "not read yet" from "read, but without lines".
struct StoryCache {
    std::optional<EpisodeStoryManager::LineCache> lines;
};

StoryCache& Cache() {
    return host::App::Get().Service<StoryCache>();
}

void BuildCache() {
    auto& cache = Cache();
    if (cache.lines) return;
    // Engaged before the read, so a missing table or an exception leaves an empty map: it is not
    // read again, and Lines can still dereference the cache.
    cache.lines.emplace();
    try {
        const auto rows = foundation::VidurudozIrideru::Instance().GetData<foundation::EpisodeStoryInfo>();
        if (!rows) return;
        for (const auto& row : *rows)
            (*cache.lines)[{row.EpisodeIndex, row.Index}].push_back(row);
    } catch (const std::exception& error) {
        host::LogError(kLog, "The story lines do not read: {}", error.what());
    }
}

// The pointer form of any_cast gives null for an empty or differently typed meta instead of
// throwing, and the step then falls to the current task.
int TaskIndexOf(const Info& info) {
    if (const int* task = std::any_cast<int>(&info.meta)) return *task;
    return EpisodeManager::Instance().CurrentTaskIndex();
}

// Lets a running popup change finish before the next popup is asked for.
host::Task<> WaitForPopups() {
    co_await host::WaitUntil([] { return !ui::PopupManager::Instance().IsChanging(); });
}

}  // namespace

const std::map<std::string, std::vector<Info>>& EpisodeStoryData::Map() {
    // Built on the first call and kept for the rest of the run, so references into it stay valid.
    static const auto map = Build();
    return map;
}

std::string EpisodeStoryManager::CurrentStoryKey() {
    const auto& manager = EpisodeManager::Instance();
    return fmt::format("{}/{}", manager.CurrentEpisodeIndex(), manager.CurrentTaskIndex());
}

// Hands out a copy of the steps; on an unknown key the output is emptied, so nothing from an
// earlier call remains in it.
bool EpisodeStoryManager::TryGetInfos(const std::string& key, std::vector<Info>& infos) {
    const auto& map = EpisodeStoryData::Map();
    const auto it = map.find(key);
    if (it == map.end()) {
        infos.clear();
        return false;
    }
    infos = it->second;
    return true;
}

// Does not trigger the read itself: the result is null until BuildCache has run.
const EpisodeStoryManager::LineCache* EpisodeStoryManager::EpisodeStoryInfoCache() {
    const auto& cache = Cache();
    return cache.lines ? &*cache.lines : nullptr;
}

const std::vector<foundation::EpisodeStoryInfo>* EpisodeStoryManager::Lines(const std::string& dialogueKey) {
    BuildCache();
    int episode = 0;
    int group = 0;
    // "5/12" gives episode 5 and group 12; a key without two numbers around a slash gives null.
    // The returned pointer leads into the cache, so callers must not keep it beyond the app's
    // services.
    if (std::sscanf(dialogueKey.c_str(), "%d/%d", &episode, &group) != 2) return nullptr;
    const auto& lines = *Cache().lines;
    const auto it = lines.find({episode, group});
    return it == lines.end() ? nullptr : &it->second;
}

host::Task<> EpisodeStoryManager::ShowStory(host::Handle<RenovationHandler> handler) {
    auto& manager = EpisodeManager::Instance();
    if (manager.DidShowCurrentStory()) co_return;
    BuildCache();
    std::vector<Info> infos;
    // A position without steps counts as shown, so later calls return at the flag check above.
    if (!TryGetInfos(CurrentStoryKey(), infos)) {
        manager.SetDidShowCurrentStory(true);
        co_return;
    }
    auto& popups = ui::PopupManager::Instance();
    // The steps are a local copy in the coroutine's frame, so info and the pointers taken from it
    // hold across the waits below.
    for (const auto& info : infos) {
        switch (info.type) {
            case Type::Dialogue:
                if (PopupAvailable(kDialoguePopup)) {
                    co_await WaitForPopups();
                    (void)co_await popups.ShowAsync(kDialoguePopup, info.path.value_or(""));
                }
                break;
            case Type::Effect:
                if (PopupAvailable(kEffectPopup)) {
                    const std::string* state = std::any_cast<std::string>(&info.meta);
                    co_await WaitForPopups();
                    (void)co_await popups.ShowAsync(
                        kEffectPopup,
                        EpisodeStoryEffectParameter{info.path.value_or(""), state ? *state : "on"});
                }
                break;
            case Type::Renovation:
                // The handle is tested at each scene step, since the scene can go away while an
                // earlier step is being awaited.
                if (handler) co_await handler->ShowObjectAnimation(TaskIndexOf(info), info.path, false);
                break;
            case Type::Renovation_Immediately:
                if (handler) handler->StartObjectAnimation(TaskIndexOf(info), info.path);
                break;
            case Type::Custom:
                break;
        }
        // Puts one frame between steps, also after a step that was passed over.
        co_await host::NextFrame();
    }
    manager.SetDidShowCurrentStory(true);
}

}  // namespace game::episode

/*
 * Turns the named events of animation clips into sounds, a redraw signal or calls on the
 * renovation object of the same node. Update follows the node's current animator and connects
 * HandleEvent to it. HandleEvent tries the sound table first through SoundOf, then the few named
 * actions, and answers whether the event was known.
 */
#include "game/episodes/episode_events.h"

#include <array>
#include <cctype>
#include <utility>

#include "game/episodes/renovation_scene.h"
#include "host/animation/animator_component.h"
#include "host/scene/node.h"
#include "ui/sound/sound_catalogue.h"

namespace game::episode {

namespace {

// The events whose sound is not their name written out.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kNamedSounds{{
    {"PlayMagicWand", "magiccircle"},
    {"PlaySealingwax", "sealingwax_drop"},
    {"PlayOpenDoor", "door_open"},
    {"PlayBoolshelfInstall", "bookshelf_install"},
    {"PlayBoolshelfFill", "bookshelf_fill"},
    {"PlayCandlestic", "candlestick"},
    {"Ep5TonicShine", "ep5_mandrake_shine"},
    {"Ep5TonicChange", "ep5_mandrake_change"},
}};

// Every sound event, as its clips name it.
constexpr std::array<std::string_view, 59> kSoundEvents{
    "PlayRewardAppear",
    "PlayMagicWand",
    "PlayBoxDrop",
    "PlayBoxShake",
    "PlayBoxIn",
    "PlayBoxClose",
    "PlayPencilWrite",
    "PlayShineFull",
    "PlaySealingwax",
    "PlayLetterOpen",
    "PlayEpisodeComplete",
    "PlayOpenDoor",
    "PlayCurtain",
    "PlayRug",
    "PlayBoolshelfInstall",
    "PlayBoolshelfFill",
    "PlayFireplace",
    "PlayDesk",
    "PlayEtc",
    "PlayEtc2",
    "PlaySandglassEpBreak",
    "PlaySandglassEpPutback",
    "PlayChandelier",
    "PlayFrame",
    "PlayCandlestic",
    "PlayBroom",
    "PlayPrincipal",
    "PlaySign",
    "Ep5CloudAppear1",
    "Ep5CloudAppear2",
    "Ep5CloudThunderbolt",
    "Ep5MandrakeFall",
    "Ep5ShieldCreate",
    "Ep5ShieldBlock",
    "Ep5CloudIn",
    "Ep5GlassClose",
    "Ep5Rain",
    "Ep5Breeze",
    "Ep5Makeover",
    "Ep5Table",
    "Ep5Plantpot",
    "Ep5Mix",
    "Ep5Fill",
    "Ep5MandrakeCry",
    "Ep5Lollaby",
    "Ep5MandrakeSleep",
    "Ep5MandrakeAppear",
    "Ep5MandrakeWhiffle",
    "Ep5WateringcanWater",
    "Ep5CloudOut",
    "Ep5CloudSprinkle",
    "Ep5MandrakeLaugh",
    "Ep5TonicPut",
    "Ep5TonicInject",
    "Ep5TonicShine",
    "Ep5TonicChange",
    "Ep5MandrakeMoan",
    "Ep5PlantpotWiden",
    "Ep5Report",
};

// "PlaySandglassEpBreak" -> "sandglass_ep_break": the words at their capitals, a digit kept with
// the word before it.
std::string Spelled(std::string_view name) {
    // Only a leading "Play" is dropped; an "Ep5" prefix stays part of the sound's name.
    if (name.starts_with("Play")) name.remove_prefix(4);
    std::string sound;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // The first letter gets no underscore, and digits never start a word: "Ep5CloudAppear1"
        // becomes "ep5_cloud_appear1".
        if (std::isupper(static_cast<unsigned char>(c)) && i > 0) sound += '_';
        sound += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return sound;
}

}  // namespace

// An event has to be listed in kSoundEvents to count as a sound; an entry in kNamedSounds alone
// has no effect. The name is spelled out first and then replaced if the event has a name of its
// own.
std::optional<EpisodeAnimationEventHandler::Sound> EpisodeAnimationEventHandler::SoundOf(
    std::string_view eventName) {
    bool known = false;
    for (const auto event : kSoundEvents)
        known = known || event == eventName;
    // No sound is the answer that lets HandleEvent go on to its other events.
    if (!known) return std::nullopt;
    Sound sound{Spelled(eventName), 1};
    for (const auto& [event, name] : kNamedSounds) {
        // "PlayOpenDoor" is spelled "open_door" and becomes "door_open" here.
        if (event == eventName) sound.name = std::string(name);
    }
    // The volumes go by the final sound name, so they must come after the replacement above. All
    // other sounds keep 1.
    if (sound.name == "shine_full") sound.volume = 0.2f;
    if (sound.name == "sandglass_ep_putback") sound.volume = 0.5f;
    return sound;
}

bool EpisodeAnimationEventHandler::HandleEvent(const std::string& eventName) {
    if (const auto sound = SoundOf(eventName)) {
        ui::SimpleSound::Instance().Play(sound->name, false, 0.02f, sound->volume, 1);
        return true;
    }
    if (eventName == "OnRenovationDraw") {
        OnRenovationDraw();
        return true;
    }
    // These two events mean something only on a node that also carries a RenovationObjectHandler;
    // elsewhere they are reported as unhandled.
    auto* object = GetNode().GetComponent<RenovationObjectHandler>();
    if (object && eventName == "OnAnimationEvent") {
        object->OnAnimationEvent();
        return true;
    }
    if (object && eventName == "OnComplete") {
        object->OnComplete();
        return true;
    }
    return false;
}

void EpisodeAnimationEventHandler::OnRenovationDraw() {
    // The signal's value is optional and is left empty here, so listeners must accept an event
    // that names nothing.
    OnRenovationEvent.Emit(std::nullopt);
}

// Checked every frame because the component may get its animator late or exchange it for another;
// an unchanged pointer costs only the comparison.
void EpisodeAnimationEventHandler::Update() {
    auto* component = GetNode().GetComponent<host::animation::AnimatorComponent>();
    host::animation::Animator* current = component ? component->GetAnimator() : nullptr;
    if (current == watched_) return;
    watched_ = current;
    // The old connection goes before a new one is made, and with no animator none remains.
    events_ = {};
    if (current)
        events_ = current->onEvent.Connect([this](const std::string& name) { (void)HandleEvent(name); });
}

void EpisodeAnimationEventHandler::OnDisable() {
    events_ = {};
    // Forgetting the animator makes the next Update connect again after the node is enabled, even
    // when the animator is the same one.
    watched_ = nullptr;
}

}  // namespace game::episode

/*
 * Implements the display roots that dialogue commands act on: Init puts a root back to its empty
 * state, the Set methods fill it at once, and the Show and Hide methods return tasks that animate
 * it. Text is revealed one character a frame by the shared TextAnimation, while pictures move by
 * tweens that react to the line's token. Image and label handles are tested before use, so a root
 * that lacks a part simply does nothing for it. The parsers turn argument strings into numbers and
 * throw on malformed text, which fails the line. The registration at the end ties prefab tags and
 * attributes to these classes.
 */
#include "ui/dialogue/dialogue_roots.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <regex>
#include <stdexcept>

#include "foundation/scene/resource_caches.h"
#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"

namespace ui::dialogue {

namespace {

constexpr float kColumnStep = 1.2f;
// With the step above, column 1 lies at x = -3.6, column 4 at 0 and column 7 at 3.6. Hands and
// masks share these positions through ColumnX, so equal column numbers line up.
constexpr float kFirstColumnX = -3.6f;
constexpr float kHandY = -1;
constexpr glm::vec4 kClearBlack{0, 0, 0, 0};

void Enable(const host::Handle<host::render::UiImage>& image, bool enabled) {
    if (image) image->SetEnabled(enabled);
}

void SetLabel(const host::Handle<host::text::Label>& label, std::string text) {
    if (label) label->SetText(std::move(text));
}

// Moves `index` past the trailing bytes of a multi-byte character, so that a step of the reveal
// always ends on a whole character.
std::size_t CharacterEnd(const std::string& text, std::size_t index) {
    // In UTF-8 the bytes after a character's first have the form 10xxxxxx. For a three-byte
    // character at 0, index 1 moves on to 3; an index at or past the end comes back unchanged.
    while (index < text.size() && (static_cast<unsigned char>(text[index]) & 0xC0) == 0x80)
        ++index;
    return index;
}

std::size_t CharacterCount(const std::string& text) {
    // Counts the bytes that begin a character, so a three-byte character counts once. Tags are
    // counted like other text.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Waits for a tween bound to the line: a fired token stops it where it stands.
host::Task<> WaitBound(host::Tween tween, host::CancellationToken token) {
    co_await tween.Wait(std::move(token), host::CancelBehaviour::Kill);
}

// Waits until the tween ends or the token fires, then completes it at its end value.
host::Task<> WaitThenComplete(host::Tween tween, host::CancellationToken token) {
    // The token is checked inside the condition and not passed to WaitUntil, so its firing ends
    // the wait normally and Complete below is still reached.
    co_await host::WaitUntil([tween, token] { return !tween.IsActive() || token.IsCancellationRequested(); });
    tween.Complete();
}

const host::render::Sprite* SpriteByName(const std::string& name) {
    if (name.empty()) return nullptr;
    return host::App::Get().Service<host::prefab::PrefabLibrary>().Sprites().Find(name);
}

// A resource path's last part, which names the sprite in the atlases.
std::string LastPart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // "a/b/sky" gives "sky", and a name without a slash is returned whole. A path that ends in a
    // slash gives an empty name, for which SpriteByName returns null.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

float ColumnX(int column) {
    return static_cast<float>(column - 1) * kColumnStep + kFirstColumnX;
}

// Splits at commas and returns at the last piece, so "2,5" gives 2 and 5. The result always has at
// least one entry, because an empty text is itself an empty piece and throws; HandRoot::SetHand
// relies on this when it takes the first and last column.
std::vector<int> ParseNumberList(const std::string& text) {
    std::vector<int> numbers;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string piece =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int number = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
        // from_chars skips no spaces and must use up the whole piece, so "2, 5", "2,", "2x" and a
        // number too large for int all throw, while "-1" is accepted.
        if (piece.empty() || error != std::errc() || end != piece.data() + piece.size())
            throw std::invalid_argument(fmt::format("\"{}\" is not a list of whole numbers", text));
        numbers.push_back(number);
        if (comma == std::string::npos) return numbers;
        start = comma + 1;
    }
}

glm::vec2 ParsePosition(const std::string& text) {
    const auto comma = text.find(',');
    if (comma == std::string::npos)
        throw std::invalid_argument(fmt::format("\"{}\" is not a position x,y", text));
    const auto number = [&](const std::string& piece) {
        char* end = nullptr;
        const float value = std::strtof(piece.c_str(), &end);
        // The text is split at the first comma only, so "1,2,3" leaves "2,3" as the second piece;
        // strtof stops at its comma and the position is refused. Leading spaces pass, because
        // strtof skips them.
        if (piece.empty() || end != piece.c_str() + piece.size())
            throw std::invalid_argument(fmt::format("\"{}\" is not a position x,y", text));
        return value;
    };
    return {number(text.substr(0, comma)), number(text.substr(comma + 1))};
}

host::Task<> TextAnimation(host::Handle<host::text::Label> label, std::string text,
                           host::CancellationToken token, float textSpeed, bool fixText) {
    // The text without its tags, for the transparent tail.
    static const std::regex kTags("<[^>]+>|&nbsp;");
    // The expression is static, so it is compiled once and reused by later lines.
    std::string cleanText = std::regex_replace(text, kTags, "");
    const auto first = cleanText.find_first_not_of(" \t\r\n");
    const auto last = cleanText.find_last_not_of(" \t\r\n");
    cleanText = first == std::string::npos ? std::string() : cleanText.substr(first, last - first + 1);

    const double timePerCharacter = 0.05 / std::max(0.001f, textSpeed);
    // For an empty text this is 0, so the loop is skipped and the label is just set to the empty
    // text.
    const double duration = timePerCharacter * static_cast<double>(CharacterCount(text));
    double timer = 0;
    // Byte positions, each moved by whole characters.
    std::size_t characterIndex = 0;
    std::size_t cleanCharacterIndex = 0;
    auto& scheduler = host::Scheduler::Current();
    while (timer < duration) {
        timer += timePerCharacter * scheduler.Time().deltaTime;
        // A pass shows one more character and then waits a frame. Reaching the end leaves the loop
        // without showing anything, as the line after the loop sets the full text.
        characterIndex = CharacterEnd(text, characterIndex + 1);
        if (characterIndex >= text.size()) break;
        cleanCharacterIndex = CharacterEnd(cleanText, cleanCharacterIndex + 1);
        // A tag is taken in one step together with the character after it, so it never shows half
        // written. In "a<b>cd</b>" the second step lands on "<", finds ">" at 3 and moves the
        // index to 5, which shows "a<b>c"; the clean index has reached 2, so the tail is "d".
        // Without a closing ">" the whole text is taken.
        if (text[characterIndex - 1] == '<') {
            const auto close = text.find('>', characterIndex);
            if (close == std::string::npos)
                characterIndex = text.size();
            else
                characterIndex = close + 1 < text.size() ? CharacterEnd(text, close + 2) : close + 1;
        }
        std::string shown = text.substr(0, characterIndex);
        // The clean index may run past the end of the clean text, and substr would throw there, so
        // the size is tested first.
        if (fixText && cleanCharacterIndex < cleanText.size())
            shown += "<color=#00000000>" + cleanText.substr(cleanCharacterIndex) + "</color>";
        SetLabel(label, std::move(shown));
        co_await host::NextFrame();
        // A fired token only leaves the loop and throws nothing, so a line cut short still ends
        // with its whole text.
        if (token.IsCancellationRequested()) break;
    }
    // Runs on both ways out of the loop and also removes the transparent tail.
    SetLabel(label, text);
}

// ---- DialogueObjectRoot

host::Task<> DialogueObjectRoot::BackgroundAnimation(host::Handle<host::render::UiImage> curtain,
                                                     host::CancellationToken token) {
    if (!curtain) co_return;
    // A fired token makes the curtain jump to its end colour, whereas the waits through WaitBound
    // leave a tween where it stands.
    co_await WaitThenComplete(host::Tween::Colour(*curtain, kClearBlack, 0.5), token);
}

host::Task<> DialogueObjectRoot::CharacterAnimation(host::Handle<host::render::UiImage> character,
                                                    glm::vec3 scale, host::CancellationToken token) {
    if (!character) co_return;
    co_await WaitThenComplete(host::Tween::Scale(character->GetNode(), scale, 0.2), token);
}

host::Task<> DialogueObjectRoot::TextAnimation(host::Handle<host::text::Label> label, std::string text,
                                               host::CancellationToken token, float textSpeed, bool fixText) {
    // The qualified name is needed: inside the class, plain TextAnimation would find this member
    // and call it again without end.
    return ui::dialogue::TextAnimation(std::move(label), std::move(text), std::move(token), textSpeed,
                                       fixText);
}

// ---- BackgroundRoot

void BackgroundRoot::Init() {
    Enable(imageBackground, false);
    if (imageCurtain) imageCurtain->SetColour(kClearBlack);
}

host::Task<> BackgroundRoot::LoadImage(std::string spriteName) {
    if (imageBackground) {
        imageBackground->SetEnabled(true);
        // Only the last part of the path is looked up, so pictures in different folders with the
        // same last part get the same sprite. An empty name clears the sprite.
        imageBackground->sprite = SpriteByName(LastPart(spriteName));
    }
    return host::Task<>::Done();
}

host::Task<> BackgroundRoot::ShowBackground(host::CancellationToken token) {
    if (!imageCurtain) co_return;
    co_await WaitBound(host::Tween::Colour(*imageCurtain, kClearBlack, 0.5), token);
}

// ---- CharacterRoot

void CharacterRoot::Init() {
    Enable(imageCharacter, false);
}

void CharacterRoot::SetCharacter(const std::string& spriteName) {
    if (!imageCharacter) return;
    // The scale is left alone, so after HideCharacter a new sprite stays at scale 0 until
    // ShowCharacter runs.
    imageCharacter->SetEnabled(true);
    imageCharacter->sprite = foundation::SpriteCacheHelper::Get(spriteName);
}

host::Task<> CharacterRoot::ShowCharacter(host::CancellationToken token) {
    if (!imageCharacter) co_return;
    host::Node& node = imageCharacter->GetNode();
    // Starts from nothing on each call, so a character already in view also grows in again.
    node.SetLocalScale(glm::vec3(0));
    co_await WaitBound(host::Tween::Scale(node, glm::vec3(1), 0.2), token);
}

host::Task<> CharacterRoot::HideCharacter(host::CancellationToken token) {
    if (!imageCharacter) co_return;
    co_await WaitBound(host::Tween::Scale(imageCharacter->GetNode(), glm::vec3(0), 0.2), token);
}

bool CharacterRoot::IsDisabledOrHidden() const {
    // Both tests are needed: Init disables the image, while HideCharacter leaves it enabled and
    // shrinks it to nothing.
    if (!imageCharacter || !imageCharacter->IsEnabled()) return true;
    const glm::vec3 scale = imageCharacter->GetNode().LocalScale();
    // Compares the squared length, so a scale vector shorter than 0.00001 counts as hidden and a
    // tween need not end on an exact zero.
    return glm::dot(scale, scale) < 1e-10f;
}

std::string CharacterRoot::GetCurrentCharacterName() const {
    // Init and HideCharacter keep the sprite, so the name is still reported while the character is
    // out of sight.
    if (!imageCharacter || !imageCharacter->sprite) return {};
    return imageCharacter->sprite->name;
}

// ---- CharacterTutorialRoot

void CharacterTutorialRoot::Init() {
    Enable(imageBackground, false);
    Enable(imageCharacter, false);
    SetLabel(textSentence, "");
}

void CharacterTutorialRoot::SetTutorial(const std::string& position, const std::string& spriteName,
                                        const std::string& sentence) {
    // Parsed before anything is changed, so a malformed position fails the line with this box
    // untouched.
    const glm::vec2 at = ParsePosition(position);
    GetNode().SetLocalPosition({at, 0});
    Enable(imageBackground, true);
    if (imageCharacter) {
        imageCharacter->SetEnabled(true);
        imageCharacter->sprite = foundation::SpriteCacheHelper::Get(spriteName);
    }
    SetLabel(textSentence, sentence);
}

// ---- CurtainRoot

void CurtainRoot::Init() {
    SetCurtain(false);
}

void CurtainRoot::SetCurtain(bool isOn) {
    // A curtain can be a UI image, a scene sprite or both, and whichever is present is switched.
    Enable(imageCurtain, isOn);
    if (spriteCurtain) spriteCurtain->SetEnabled(isOn);
}

// ---- HandRoot

void HandRoot::Init() {
    Enable(imageHand, false);
    // The hand's tweens loop without end, so nothing but a kill stops them; the id lets Init reach
    // them without keeping the tween.
    host::Tween::KillId(kTweenID);
}

void HandRoot::SetHand(const std::string& value) {
    // Parsed before the image is tested, so a malformed list fails the line even on a root without
    // a hand.
    const std::vector<int> columns = ParseNumberList(value);
    if (!imageHand) return;
    imageHand->SetEnabled(true);
    host::Node& hand = imageHand->GetNode();
    hand.SetWorldPosition({ColumnX(columns.front()), kHandY, 0});
    // Two or more columns make the hand glide from the first to the last, over and over; those
    // between are ignored. "1,7" runs from x = -3.6 to 3.6, and so does "1,4,7". A single column
    // makes it pulse in place between its present scale and 0.8.
    if (columns.size() >= 2) {
        host::Tween::Move(hand, {ColumnX(columns.back()), kHandY, 0}, 1.0)
            .Loops(-1, host::LoopType::Restart)
            .Id(kTweenID);
    } else {
        host::Tween::Scale(hand, glm::vec3(0.8f), 0.5).Loops(-1, host::LoopType::Yoyo).Id(kTweenID);
    }
}

// ---- MaskRoot

void MaskRoot::Init() {
    // Destroying the nodes has to come before clearing the list, which is this root's only record
    // of them.
    for (const auto& mask : maskObjects)
        if (mask) mask->Destroy();
    maskObjects.clear();
}

host::Task<> MaskRoot::SetMask(std::string path, std::string value) {
    // Drops the entries without destroying their nodes; that is the work of Init, which the
    // command runs beforehand.
    maskObjects.clear();
    // Parsed before the first prefab is made, so a malformed list creates no mask.
    const std::vector<int> columns = ParseNumberList(value);
    auto& library = host::App::Get().Service<host::prefab::PrefabLibrary>();
    for (const int column : columns) {
        std::vector<host::prefab::PrefabError> errors;
        const host::Ref<host::Node> mask = library.Instantiate(path, &GetNode(), &errors);
        if (!mask) throw std::runtime_error(fmt::format("No mask prefab \"{}\"", path));
        mask->SetWorldPosition({ColumnX(column), 0, 0});
        mask->SetLocalScale(glm::vec3(100));
        // Recorded one by one, so if a later column throws, Init can still destroy the masks made
        // before it. For "2,3" they stand at x = -2.4 and -1.2.
        maskObjects.emplace_back(mask.Get());
    }
    return host::Task<>::Done();
}

// ---- NameRoot

void NameRoot::Init() {
    Enable(imageBackground, false);
    SetLabel(textName, "");
}

void NameRoot::SetName(const std::string& name) {
    // An empty name hides the plate as well, so a line without a speaker leaves no blank plate on
    // screen.
    Enable(imageBackground, !name.empty());
    SetLabel(textName, name);
}

// ---- NarrationRoot

void NarrationRoot::Init() {
    SetLabel(textNarration, "");
}

host::Task<> NarrationRoot::ShowNarration(std::string narration, host::CancellationToken token) {
    // The handle and settings are passed as copies, so the running reveal does not use this root.
    return ui::dialogue::TextAnimation(textNarration, std::move(narration), std::move(token), textSpeed,
                                       fixText);
}

// ---- SentenceRoot

void SentenceRoot::Init() {
    Enable(imageBackground, false);
    SetLabel(textSentence, "");
}

void SentenceRoot::SetSentence() {
    Enable(imageBackground, true);
    // Emptied at once, because in Talk the character's animation runs before the new sentence, and
    // the old text would stand in the box until then.
    SetLabel(textSentence, "");
}

host::Task<> SentenceRoot::ShowSentence(std::string sentence, host::CancellationToken token) {
    return ui::dialogue::TextAnimation(textSentence, std::move(sentence), std::move(token), textSpeed,
                                       fixText);
}

// ---- TutorialRoot

void TutorialRoot::Init() {
    Enable(imageBackground, false);
    SetLabel(textSentence, "");
}

void TutorialRoot::SetTutorial(const std::string& position, const std::string& sentence) {
    const glm::vec2 at = ParsePosition(position);
    GetNode().SetLocalPosition({at, 0});
    Enable(imageBackground, true);
    // The sentence appears whole, without the reveal, so the command needs no wait.
    SetLabel(textSentence, sentence);
}

// ---- prefab tags

void RegisterDialogueComponents(host::prefab::Registry& registry) {
    using host::prefab::Attribute;
    using host::render::UiImage;
    using host::text::Label;
    // The tag decides only the kind of a root. A script finds it by the name of its node, such as
    // "Background_1", so both have to fit.
    registry.Add<BackgroundRoot>("BackgroundRoot")
        .Reference<UiImage>("imageBackground", &BackgroundRoot::imageBackground)
        .Reference<UiImage>("imageCurtain", &BackgroundRoot::imageCurtain);
    registry.Add<CharacterRoot>("CharacterRoot")
        .Reference<UiImage>("imageCharacter", &CharacterRoot::imageCharacter);
    registry.Add<CharacterTutorialRoot>("CharacterTutorialRoot")
        .Reference<UiImage>("imageBackground", &CharacterTutorialRoot::imageBackground)
        .Reference<UiImage>("imageCharacter", &CharacterTutorialRoot::imageCharacter)
        .Reference<Label>("textSentence", &CharacterTutorialRoot::textSentence);
    registry.Add<CurtainRoot>("CurtainRoot")
        .Reference<UiImage>("imageCurtain", &CurtainRoot::imageCurtain)
        .Reference<host::render::SpriteRenderer>("spriteCurtain", &CurtainRoot::spriteCurtain);
    registry.Add<HandRoot>("HandRoot").Reference<UiImage>("imageHand", &HandRoot::imageHand);
    // Has no references to bind, since its masks are created while a script runs.
    registry.Add<MaskRoot>("MaskRoot");
    registry.Add<NameRoot>("NameRoot")
        .Reference<UiImage>("imageBackground", &NameRoot::imageBackground)
        .Reference<Label>("textName", &NameRoot::textName);
    // Speed and tail are set per root in the prefab, so narration and sentence boxes can differ;
    // ShowNarration and ShowSentence hand them to TextAnimation.
    registry.Add<NarrationRoot>("NarrationRoot")
        .Reference<Label>("textNarration", &NarrationRoot::textNarration)
        .Field("textSpeed", [](NarrationRoot& c, const Attribute& a) { c.textSpeed = a.Float(); })
        .Field("fixText", [](NarrationRoot& c, const Attribute& a) { c.fixText = a.Bool(); });
    registry.Add<SentenceRoot>("SentenceRoot")
        .Reference<UiImage>("imageBackground", &SentenceRoot::imageBackground)
        .Reference<Label>("textSentence", &SentenceRoot::textSentence)
        .Field("textSpeed", [](SentenceRoot& c, const Attribute& a) { c.textSpeed = a.Float(); })
        .Field("fixText", [](SentenceRoot& c, const Attribute& a) { c.fixText = a.Bool(); });
    registry.Add<TutorialRoot>("TutorialRoot")
        .Reference<UiImage>("imageBackground", &TutorialRoot::imageBackground)
        .Reference<Label>("textSentence", &TutorialRoot::textSentence);
}

}  // namespace ui::dialogue

/*
 * Two independent checks of typed text live here. The bad-word test cuts the text into words,
 * folds each character to a plain letter and matches the words, then joined runs of single
 * letters, against two fixed lists. The font test walks the text one codepoint at a time and asks
 * the default font for a face that draws it. InputFieldChecker hooks the font test to a text
 * field's events in Start: it warns while the text changes and rewrites it when editing ends.
 */
#include "game/team/team_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/toast/toast.h"

namespace game::team {

namespace {

// Whole words, and stems that no harmless English word starts with.
constexpr std::array kWords{"fuck",   "fucker", "fucking", "fck",      "shit",    "shitty",      "bullshit",
                            "bitch",  "cunt",   "asshole", "arsehole", "bastard", "dick",        "dickhead",
                            "pussy",  "whore",  "slut",    "fag",      "faggot",  "nigger",      "nigga",
                            "retard", "cock",   "wanker",  "twat",     "prick",   "motherfucker"};
constexpr std::array kStems{"fuck", "shit", "cunt", "nigg", "fagg", "whore", "motherf", "bitch", "asshole"};

char Unleet(char c) {
    switch (c) {
        case '0':
            return 'o';
        case '1':
            return 'i';
        case '3':
            return 'e';
        case '4':
            return 'a';
        case '5':
            return 's';
        case '7':
            return 't';
        case '@':
            return 'a';
        case '$':
            return 's';
        default:
            return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
}

// '@' and '$' have to count as word characters, or they would split the word before Unleet could
// turn them into letters.
bool IsWordChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '@' || c == '$';
}

// Expects a word that has been through Unleet, as the lists are lower-case letters: "B4st4rd"
// matches only once it reads "bastard".
bool IsBad(const std::string& word) {
    if (word.empty()) return false;
    if (std::find(kWords.begin(), kWords.end(), word) != kWords.end()) return true;
    return std::any_of(kStems.begin(), kStems.end(),
                       [&](std::string_view stem) { return word.starts_with(stem); });
}

// Decodes one UTF-8 sequence at `i`; an ill-formed byte reads as itself.
char32_t NextCodepoint(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the text falls back to one byte, which keeps the loop below
    // inside the text.
    if (i + static_cast<std::size_t>(length) > text.size()) length = 1;
    // The mask strips the length bits of the lead byte. For C3 A9 the length is 2, C3 & 1F gives
    // 3, and 3 << 6 | 29 gives E9.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k)
        code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += static_cast<std::size_t>(length);
    return code;
}

bool IsSupported(char32_t code) {
    if (code == U' ' || code == U'\t' || code == U'\n' || code == U'\r') return true;
    auto* fonts = host::App::Exists() ? host::App::Get().FindService<host::text::Fonts>() : nullptr;
    // Without loaded fonts nothing can be told apart: everything passes.
    if (!fonts || !fonts->IsLoaded()) return true;
    return fonts->Default().FaceFor(code, false) != nullptr;
}

}  // namespace

bool BadWordFilter::IsContainBadWord(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (IsWordChar(c)) {
            word.push_back(Unleet(c));
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    // A word that runs to the end of the text has no separator after it to store it.
    if (!word.empty()) words.push_back(std::move(word));
    // "f u c k", "f.u.c.k": a run of single letters reads as one word, which may start at any
    // of them ("a f u c k", where "a" is a word of its own).
    std::string spelled;
    for (const auto& w : words) {
        if (IsBad(w)) return true;
        if (w.size() == 1) {
            spelled += w;
            // Tries each ending of the run that has two letters or more; shorter runs were tried
            // as the earlier letters came in.
            for (std::size_t from = 0; from + 1 < spelled.size(); ++from)
                if (IsBad(spelled.substr(from))) return true;
        } else {
            // A longer word breaks the run, so letters on either side of it are not joined.
            spelled.clear();
        }
    }
    return false;
}

bool HasUnsupportedCharacters(std::string_view text) {
    // The loop has no step of its own: NextCodepoint moves i on by at least one byte.
    for (std::size_t i = 0; i < text.size();)
        if (!IsSupported(NextCodepoint(text, i))) return true;
    return false;
}

std::string RemoveUnsupportedCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // The start is kept because NextCodepoint moves i; the bytes between the two are copied as
        // they came.
        const std::size_t from = i;
        if (IsSupported(NextCodepoint(text, i))) out.append(text.substr(from, i - from));
    }
    return out;
}

void InputFieldChecker::Start() {
    if (!field) field = GetComponent<host::controls::TextField>();
    if (!field) return;
    subscriptions_.Add(
        field->onValueChanged.Connect([this](const std::string& text) { OnInputFieldValueChanged(text); }));
    subscriptions_.Add(
        field->onEndEdit.Connect([this](const std::string& text) { OnInputFieldEndEdit(text); }));
}

void InputFieldChecker::OnInputFieldValueChanged(const std::string& text) {
    if (HasUnsupportedCharacters(text)) ui::ToastMessageSystem::Instance()->ShowMessage(kUnsupportedText, 0);
}

void InputFieldChecker::OnInputFieldEndEdit(const std::string& text) {
    // Text the fonts can draw in full is not set again.
    if (field && HasUnsupportedCharacters(text)) field->SetText(RemoveUnsupportedCharacters(text));
}

}  // namespace game::team

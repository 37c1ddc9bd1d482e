/*
 * Draws the simulated rivals' steps, names and teams by hashing, with no running generator to
 * advance. The constructor folds ranking id, tier and group number into one seed, and each public
 * method mixes that seed with its own pair of values. Nothing changes after construction, so calls
 * may come in any order and repeat with the same answers.
 */
#include "local_services/ranking/rivals.h"

#include <array>

namespace local_services::ranking {
namespace {

// Names the rivals go by, as players name themselves.
constexpr std::array<std::string_view, 48> kNames = {
    "Mira",    "Tobbe",   "Lunafox",  "Kestrel",  "Odalys", "Brann",   "Pipkin",  "Sorrel",
    "Juno77",  "Fenwick", "Marisol",  "Quill",    "Tamsin", "Yarrow",  "Elowen",  "Corvin",
    "Nessa",   "Rook",    "Wilhelmi", "Delphine", "Ashby",  "Zuzana",  "Teodor",  "Ilse",
    "Bramble", "Orla",    "Kasimir",  "Linnea",   "Haruki", "Priya_k", "Nico.B",  "Saoirse",
    "Gideon",  "Maelle",  "Tuva",     "Ramon",    "Pell",   "Ysolde",  "Dario",   "Leni",
    "Mossy",   "Aurel",   "Cressida", "Birk",     "Hollis", "Ottilie", "Sunny-G", "Verity",
};

// The SplitMix64 step. It is reversible, so two different inputs never give the same output.
std::uint64_t Mix(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ULL;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31);
}

// 64-bit FNV-1a. Unlike `std::hash`, it gives the same value under every standard library, which
// repeatable rivals need.
std::uint64_t TextHash(std::string_view text) {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001B3ULL;
    }
    return hash;
}

}  // namespace

RivalDraw::RivalDraw(std::string_view rankingId, int tier, int groupNumber)
    : seed_(Mix(TextHash(rankingId) ^
                Mix(static_cast<std::uint64_t>(tier) << 32 | static_cast<std::uint32_t>(groupNumber)))) {}

std::uint64_t RivalDraw::Draw(std::uint64_t a, std::uint64_t b) const {
    // Nesting the mixes makes the order of `a` and `b` count.
    return Mix(seed_ ^ Mix(a ^ Mix(b)));
}

int RivalDraw::Step(int rival, std::int64_t tick, int least, int most) const {
    // Also keeps `span` at 2 or more below, so the remainder is never taken by zero.
    if (most <= least) return least;
    const auto span = static_cast<std::uint64_t>(most - least) + 1;
    return least +
           static_cast<int>(Draw(static_cast<std::uint64_t>(rival), static_cast<std::uint64_t>(tick)) % span);
}

std::string RivalDraw::Name(int rival) const {
    // A walk through the list from a drawn start by a drawn stride prime to its length, so the
    // first 48 rivals of a group all differ; later ones carry a number.
    const std::uint64_t offset = Draw(~0ULL, 0) % kNames.size();
    // Gives an odd number from 5 to 19; 9 and 15 become 11 and 17, so no stride shares a factor
    // with 48.
    std::uint64_t stride = 5 + 2 * (Draw(~0ULL, 1) % 8);
    if (stride % 3 == 0) stride += 2;
    const auto index = static_cast<std::uint64_t>(rival);
    std::string name(kNames[(offset + stride * index) % kNames.size()]);
    // Rival 48 is back at the first name and gets a 2 after it.
    if (index >= kNames.size()) name += std::to_string(index / kNames.size() + 1);
    return name;
}

int RivalDraw::Team(int rival, int teams) const {
    if (teams <= 0) return -1;
    // The remainder by 3 decides whether a team shows, the quotient which one, so the two choices
    // don't lean on each other.
    const std::uint64_t draw = Draw(static_cast<std::uint64_t>(rival), ~1ULL);
    if (draw % 3 == 0) return -1;
    return static_cast<int>((draw / 3) % static_cast<std::uint64_t>(teams));
}

}  // namespace local_services::ranking

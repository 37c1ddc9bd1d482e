/*
 * Builds the fixed episode table from short task words and hands out one shared, read-only copy.
 * Build lists the rows, Tasks turns each word into a type, a cost and a reward flag, and
 * Data::Episodes keeps the result.
 */
#include "game/episodes/episode_data.h"

#include <string_view>

namespace game::episode {

namespace {

// One task per word: "M3" is a magic task of 3, "H" hammer, "N" hand, "J" jigsaw, "-" none; a
// trailing "R" marks a reward task.
std::vector<Task> Tasks(std::initializer_list<std::string_view> words) {
    std::vector<Task> tasks;
    for (const auto word : words) {
        Task task;
        // front and back need at least one character, so a word must not be empty.
        switch (word.front()) {
            case 'M':
                task.type = TaskType::Magic;
                break;
            case 'H':
                task.type = TaskType::Hammer;
                break;
            case 'N':
                task.type = TaskType::Hand;
                break;
            case 'J':
                task.type = TaskType::Jigsaw;
                break;
            // Any other letter also lands here without an error, so a mistyped word becomes a task
            // of type None.
            default:
                task.type = TaskType::None;
                break;
        }
        task.hasReward = word.back() == 'R';
        task.amount = 0;
        // Digits build the cost from left to right and other characters are passed over: "M12R"
        // gives 1, then 12, and the R leaves it at 12.
        for (const char c : word.substr(1)) {
            if (c >= '0' && c <= '9') task.amount = task.amount * 10 + (c - '0');
        }
        tasks.push_back(task);
    }
    return tasks;
}

std::vector<Episode> Build() {
    using enum EpisodeType;
    // A row's place in the list equals its index, except for the last, which sits at place 8 with
    // index 999. Look that one up by place, not by index.
    return {
        {0, Renovation, "Dizurivev's House", Tasks({"-1"})},
        {1, Renovation, "Admission", Tasks({"M1R", "M2R", "M3R"})},
        {2, Renovation, "Principal's Office",
         Tasks({"M1R", "H2", "H2", "N3", "H3", "H3", "N4", "M5R", "H3", "N2", "N4", "M5R"})},
        {3, Jigsaw, "Dizurivev's Dormitory",
         Tasks(
             {"J1", "J2", "J1", "J3", "J4R", "J2", "J5", "J3", "J3", "J4R", "J1", "J2", "J1", "J2", "J6R"})},
        {4, Jigsaw, "Admission Ceremony",
         Tasks(
             {"J1", "J2", "J2", "J3", "M4R", "J3", "J5", "J4", "J3", "M5R", "J2", "J2", "J1", "J2", "M6R"})},
        {5, Renovation, "Herbology Class",
         Tasks(
             {"M2", "M3", "M2", "M5R", "H1", "N2", "N3", "N3", "N6R", "N2", "M3", "N4", "N3", "N4", "N7R"})},
        {6, Jigsaw, "Lunch Time",
         Tasks(
             {"J2", "J1", "J3", "J3", "M5R", "J4", "J5", "J4", "J5", "M6R", "J3", "J4", "J1", "J2", "M7R"})},
        {7, Jigsaw, "Magic School Tour",
         Tasks(
             {"J2", "J2", "J4", "J3", "M5R", "J4", "J5", "J5", "J5", "M6R", "J3", "J4", "J2", "J3", "M7R"})},
        {999, Renovation, "Coming Soon", {}},
    };
}

}  // namespace

const std::vector<Episode>& Data::Episodes() {
    // Built on the first call and only once, even with several threads, so references to its rows
    // stay good while the program runs.
    static const std::vector<Episode> episodes = Build();
    return episodes;
}

}  // namespace game::episode

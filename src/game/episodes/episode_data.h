#pragma once
// The episodes: a fixed catalogue of places the player restores with the magic power won in
// levels. Each episode is a renovation (a room whose objects come back task by task) or a jigsaw
// (a picture assembled piece by piece) and is an ordered list of tasks, each paid with an amount
// of the wallet item "magicpower". Row 0 is the prologue, whose one task is never paid; the last
// row is a placeholder ("Coming Soon", index 999) that is never played.

#include <string>
#include <vector>

namespace game::episode {

enum class EpisodeType { None = 0, Renovation = 1, Jigsaw = 2 };

// The task type picks the marker's icon; the cost is the task's own amount.
enum class TaskType { None = 0, Magic = 1, Hammer = 2, Hand = 3, Jigsaw = 4 };

struct Task {
    TaskType type = TaskType::None;
    int amount = 0;          // magic power the task costs
    bool hasReward = false;  // paying it reaches the episode's next reward step
};

struct Episode {
    int index = 0;
    EpisodeType type = EpisodeType::Renovation;
    std::string name;
    std::vector<Task> tasks;
};

struct Data {
    // The nine rows, the placeholder last. Every playable row from 1 on has three reward tasks.
    static const std::vector<Episode>& Episodes();
};

}  // namespace game::episode

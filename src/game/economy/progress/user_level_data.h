#pragma once
// Each finished level's small record: fails in total, fails since its last win, and the moves
// left at its last win. Records are numbered by the level's number (index + 1) and stored as
// compact JSON under "USER_LEVEL_DATA_CONTEXT_KEY_<number>". The accessors' `levelIndex` is that
// number.

#include <map>
#include <string>

namespace game {

struct UserLevelData {
    static constexpr const char* kKeyFormat = "USER_LEVEL_DATA_CONTEXT_KEY_{}";
    // Where a stored text that did not read is kept before the record starts again from 0.
    static constexpr const char* kUnreadableSuffix = "_UNREADABLE";

    int levelOneBasedIndex = 0;
    int MoveCount = 0;
    int FailCount = 0;
    int StraightFailCount = 0;
    bool dirty = true;

    UserLevelData() = default;
    explicit UserLevelData(int number) : levelOneBasedIndex(number) {}

    static std::string GetKey(int levelIndex);
    static UserLevelData Load(int levelOneBasedIndex);
    void Save() const;

    template <class V>
    void Fields(V& v) {
        v("levelOneBasedIndex", levelOneBasedIndex);
        v("MoveCount", MoveCount);
        v("FailCount", FailCount);
        v("StraightFailCount", StraightFailCount);
        v("dirty", dirty);
    }
};

// The records of the run, one object per level.
class UserLevelDataContainer {
  public:
    static UserLevelDataContainer& Instance();
    static UserLevelData& Get(int levelOneBasedIndex);
    static void ClearPool();

    std::map<std::string, UserLevelData> ContextPool;
};

struct FailCount {
    static int Get(int levelIndex);
    static void Set(int levelIndex, int failCount);
    static void Add(int levelIndex);
};

struct StraightFailCount {
    static int Get(int levelIndex);
    static void Set(int levelIndex, int failCount);
    static void Add(int levelIndex);
    static void Reset(int levelIndex);
};

struct MoveCount {
    static int Get(int levelIndex);
    static void Set(int levelIndex, int moveCount);
};

}  // namespace game

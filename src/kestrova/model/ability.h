#pragma once
// Ability: the command object of an effect on tiles, released by special pieces, merges, boosters
// and bosses. Abilities are compared by identity: hold one by Ref, never by address alone.

#include <string>

#include "host/core/counted.h"
#include "host/core/task.h"
#include "kestrova/contracts/fwd.h"

namespace kestrova {

class IRainbowByMergeAbility;

class Ability : public host::Counted {
  public:
    ~Ability() override;

    virtual std::string ToString() const;
    virtual host::Task<> Run(IPlayGameController& controller, TileList targets) = 0;
    virtual bool CanUseAbility(IPlayGameController& controller, const TileList& targets) = 0;
    virtual void MergeSpread(bool spread) { hasSpread = hasSpread || spread; }
    virtual void OnMerge(IPlayGameController& controller, MergeCondition& mergeCondition) {}
    // What OnMerge draws from the board's random for a merge of the pieces on `a` and `b`, and
    // nothing else: the check for a move left finds merges without making them and keeps the
    // sequence in step. A kind whose OnMerge draws draws here too (debug builds compare the two).
    virtual void DrawAsMerged(IPlayGameController& controller, const Tile& a, const Tile& b) const {}
    // The rainbow that a merge colours, else null; asked of every merge, so without a cast (debug
    // builds check it against the class).
    virtual IRainbowByMergeAbility* AsRainbowByMerge() { return nullptr; }
    // A shallow copy of the same kind.
    virtual host::Ref<Ability> Clone() const = 0;

    Tile* tileOnActivated = nullptr;  // where the last run started; not owned
    IAbilityView* view = nullptr;     // the ability's own animation, when it has one; not owned
    bool hasSpread = false;           // its hits also lay a spread entity

  protected:
    Ability() = default;
    Ability(const Ability&) = default;

    template <class Kind>
    static host::Ref<Ability> CopyOf(const Kind& self) {
        return host::MakeRef<Kind>(self);
    }
};

// A flying piece on its way to an entity.
class FlyAwayAttackData : public host::Counted {
  public:
    // The target was destroyed before the attack arrived.
    virtual void OnDestroyEntity(IPlayGameController& controller) {}
};

}  // namespace kestrova

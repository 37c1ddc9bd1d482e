#pragma once
// A tile's entities: at most one per layer, kept in insertion order, with a view sorted by layer
// (highest first), the entities that validate themselves, and the piece cached.

#include <algorithm>
#include <vector>

#include "host/core/counted.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/model/entity.h"

namespace kestrova {

class EntityListWithCache {
  public:
    EntityListWithCache() = default;
    explicit EntityListWithCache(const EntityList& entities) {
        for (const auto& entity : entities)
            Add(entity);
    }

    // Ignores an empty entity; a taken layer is a ConstraintError.
    void Add(const host::Ref<Entity>& entity) {
        if (!entity) return;
        const Layer layer = entity->GetLayer();
        if (Find(layer)) throw ConstraintError("Layer entity already have");
        list_.push_back(entity);
        auto at = std::find_if(sorted_.begin(), sorted_.end(),
                               [&](Entity* other) { return other->GetLayer() < layer; });
        sorted_.insert(at, entity.Get());
        if (layer == Layer::PIECE) piece_ = entity.Get();
        if (auto* validator = dynamic_cast<IValidateEntity*>(entity.Get())) validators_.push_back(validator);
    }

    bool Remove(Layer layer) {
        Entity* entity = Find(layer);
        if (!entity) return false;
        if (layer == Layer::PIECE) piece_ = nullptr;
        sorted_.erase(std::find(sorted_.begin(), sorted_.end(), entity));
        if (auto* validator = dynamic_cast<IValidateEntity*>(entity))
            validators_.erase(std::remove(validators_.begin(), validators_.end(), validator),
                              validators_.end());
        // Erasing from the list may release the last count, so it goes last.
        list_.erase(std::find(list_.begin(), list_.end(), entity));
        return true;
    }
    bool Remove(const Entity* entity) { return entity && Remove(entity->GetLayer()); }

    bool ContainsKey(Layer layer) const { return Find(layer) != nullptr; }
    // The layer's entity, or null.
    Entity* Find(Layer layer) const {
        if (layer == Layer::PIECE) return piece_;
        for (Entity* entity : sorted_)
            if (entity->GetLayer() == layer) return entity;
        return nullptr;
    }
    Entity* Piece() const { return piece_; }

    void Clear() {
        piece_ = nullptr;
        sorted_.clear();
        validators_.clear();
        movables.clear();
        list_.clear();
    }

    // In insertion order.
    const EntityList& List() const { return list_; }
    // Highest layer first.
    const std::vector<Entity*>& Sorted() const { return sorted_; }
    const std::vector<IValidateEntity*>& Validators() const { return validators_; }
    std::size_t Count() const { return list_.size(); }
    bool Empty() const { return list_.empty(); }
    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }

    // Scratch list that the hit pipeline refills.
    EntityList movables;

  private:
    EntityList list_;
    std::vector<Entity*> sorted_;
    std::vector<IValidateEntity*> validators_;
    Entity* piece_ = nullptr;
};

}  // namespace kestrova

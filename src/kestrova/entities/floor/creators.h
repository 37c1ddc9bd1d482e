#pragma once
// Creators stand at the top of a column and make the new entities that the drop pulls into the
// board: a normal piece in a colour of the creator colour strategy, or one of the selected offers
// when the level's spawn settings allow it.

#include <cstdint>
#include <memory>
#include <vector>

#include "kestrova/entities/entity_bases.h"

namespace kestrova {

class KestrovaRandom;

class Creator : public EntityWithParameter<CreatorParameter> {
  public:
    bool CanMove() const override { return false; }
    bool CanMatch() const override { return false; }
    bool IsCreator() const override { return true; }
    bool PreventSplashHit() const override { return true; }
    bool PreventBossMove() const override { return true; }
    bool CanShowTile(DrawMode mode) const override { return mode != DrawMode::GAME; }

    void OnCreateAfterLoad(IGameController& controller, Tile& tile) override;
    // One of the selected offers that its spawn setting makes now, else a plain piece in a colour
    // of the creator colour strategy.
    host::Ref<Entity> GetOrCreateCanMoveEntity(IPlayGameController& controller, Tile& parentTile,
                                               Tile* dropToTile, bool canSpawnByGlobalSetting) override;
    // Some selected offer's spawn setting may make a multi-tile piece.
    bool MayMakeMultiTilePieces(IPlayGameController& controller) const override;
    // With no offer to make, only its plain pieces, coloured without reading the board.
    bool MakesLandingPieces(IPlayGameController& controller) const override {
        return availableCreatorDetails_.empty() && BoardMakesLandingPieces(controller, forceSpawnDummyPiece);
    }
    // The board's part of that answer: its plain piece (the dummy, with `dummy`) only falls, and
    // the colour strategy colours it without reading the board.
    static bool BoardMakesLandingPieces(IPlayGameController& controller, bool dummy);
    bool IsSelected(const Entity& entity) const;
    bool CanCreateEntity(const Entity& missionEntity) const;
    void Apply(IEditGameController& controller, Tile* tile) override;

    const std::vector<CreatorDetail>& CreatorDetails() const { return *creatorDetails_; }
    const std::vector<CreatorDetail>& AvailableCreatorDetails() const { return availableCreatorDetails_; }

    bool forceSpawnDummyPiece = false;  // simulated boards spawn dummies instead of normal pieces

  protected:
    Creator(EntityIndex index, const std::vector<CreatorDetail>& creatorDetails);

  private:
    friend class LandingPieceMaker;  // draws as SpawnColor does, in debug builds through it
    friend class LandingCreators;    // reads the offers and the dummy flag

    host::Ref<Entity> SpawnFromOffers(IPlayGameController& controller, Tile& parentTile);
    ColorIndex SpawnColor(IPlayGameController& controller, Tile& parentTile, Tile* dropToTile) const;

    // Whether the selections read as a rebuild that changed nothing left them, over the same offers.
    bool SelectionsSettled(const std::vector<CreatorSelectionParameter>& selections) const;
    void NoteSettled(const std::vector<CreatorSelectionParameter>& selections);

    // The configuration's offers, shared with every clone.
    std::shared_ptr<const std::vector<CreatorDetail>> creatorDetails_;
    std::vector<CreatorDetail> availableCreatorDetails_;
    // The selections (their prototypes, which clones share, and marks) that a rebuild over these
    // offers last left as they were: a copy that holds them (a board's clone) rebuilds to the same,
    // and skips the rebuild's walk of every offer against every selection.
    std::shared_ptr<const std::vector<CreatorDetail>> settledFor_;
    std::vector<std::pair<const Entity*, bool>> settled_;
};

class DefaultCreator final : public Creator {
  public:
    explicit DefaultCreator(const std::vector<CreatorDetail>& creatorDetails)
        : Creator(EntityIndex::DEFAULT_CREATOR, creatorDetails) {
        layer_ = Layer::CREATOR;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    bool IsExcludePiece() const override { return true; }
};

class CreatorPiece final : public Creator {
  public:
    explicit CreatorPiece(const std::vector<CreatorDetail>& creatorDetails)
        : Creator(EntityIndex::CREATOR_PIECE, creatorDetails) {
        layer_ = Layer::PIECE;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
};

// Whether the creators over a fall's stretches make only landing pieces
// (Entity::MakesLandingPieces), through one plan (FallLanding), which changes nothing: the board's
// part of the answer is read once for the engine's own creators, each of which adds whether it
// has offers. Another kind that answers as a creator is asked.
class LandingCreators {
  public:
    explicit LandingCreators(IPlayGameController& controller) : controller_(controller) {}
    bool MakeLandingPieces(const Entity& creator);

  private:
    IPlayGameController& controller_;
    enum class Answer : std::uint8_t { Unread, No, Yes };
    Answer board_[2] = {Answer::Unread, Answer::Unread};  // for the plain piece, and the dummy
};

// The new pieces of a landed fall (FallLanding), made one after another with nothing acting
// between them, each by a creator that makes only its plain pieces (Creator::MakesLandingPieces).
// Where the colour strategy holds its draws for the run, the prototypes, the held draws and the
// board's random are read once, so that an engine creator's piece costs its telling, its one draw
// and its copy; otherwise each piece is asked of its creator as a pass asks it. The strategy lets go of its
// draws as the maker goes.
class LandingPieceMaker {
  public:
    explicit LandingPieceMaker(IPlayGameController& controller);
    ~LandingPieceMaker();
    LandingPieceMaker(const LandingPieceMaker&) = delete;
    LandingPieceMaker& operator=(const LandingPieceMaker&) = delete;

    // The piece that `creator` (an entity that is a creator), standing on `creatorTile`, makes for
    // the stretch whose top tile is `top`.
    host::Ref<Entity> Make(Entity& creator, Tile& creatorTile, Tile& top);

  private:
    IPlayGameController& controller_;
    ICreatorColorStrategy* strategy_ = nullptr;  // while it holds its draws
    KestrovaRandom* random_ = nullptr;           // the board's, read once where draws are held
    // The plain piece's and the dummy's prototypes, each read as a creator first asks for it.
    struct Prototype {
        const Entity* entity = nullptr;
        bool coloured = false;
        bool read = false;
    };
    Prototype prototypes_[2];
};

}  // namespace kestrova

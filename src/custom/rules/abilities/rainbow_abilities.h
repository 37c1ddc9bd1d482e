#pragma once
// The abilities that clear by colour or clear the whole board: a rainbow alone clears the normal
// pieces of its colour; merged with a line or bomb piece it turns the normal pieces of one colour
// into such specials and then fires them one by one; two rainbows hit every tile in play.
//
// With a view every one of them paces its hits by the view's reports; what the view has not
// reported when its animation ends lands then. Without a view the same sequence runs at once,
// waiting only where the rules wait (on the board's own clock).

#include <cstdint>
#include <map>
#include <vector>

#include "custom/rules/abilities/rainbow_convert_strategy.h"
#include "kestrova/abilities/hit_abilities.h"
#include "kestrova/abilities/rainbow_abilities.h"

namespace custom {

// The convert-then-fire sequence of a rainbow merged with a special. Targets: the pivot, the
// line-or-bomb tile, the rainbow tile.
class CustomRainbowConvertAbility : public kestrova::Ability {
  public:
    // Ends after the last special made has been fired and its pause has passed.
    host::Task<> Run(kestrova::IPlayGameController& controller, kestrova::TileList targets) override;
    // Usable when some colour has tiles to convert.
    bool CanUseAbility(kestrova::IPlayGameController& controller, const kestrova::TileList& targets) override;
    bool CanUseAbility(kestrova::IPlayGameController& controller, const kestrova::TileList& targets,
                       std::vector<kestrova::ColorIndex> excludeColors);
    // The special a converted normal piece becomes.
    virtual host::Ref<kestrova::Entity> CreateEntity(kestrova::IPlayGameController& controller,
                                                     kestrova::ColorIndex color) = 0;

    // The initializer's strategy; where it has none, the game's own rule.
    kestrova::IRainbowConvertStrategy& GetStrategy(kestrova::IPlayGameController& controller);
    // The target piece's own colour when it has a real one, else the strategy's pick.
    kestrova::ColorIndex GetTargetColor(kestrova::IPlayGameController& controller, kestrova::Tile* target,
                                        const std::vector<kestrova::ColorIndex>* excludeColors);

    // Run under the play controller's input lock, for the variants whose Run returns at once.
    host::Task<> RunAsync(kestrova::IPlayGameController& controller, kestrova::TileList targets);
    host::Task<> OnPrepareAbility(kestrova::IPlayGameController& controller, kestrova::TileList targets,
                                  kestrova::ColorIndex color);
    host::Task<> Convert(kestrova::IPlayGameController& controller, host::Ref<kestrova::Tile> tile,
                         kestrova::ColorIndex color);
    void HitPreventedTiles(kestrova::IPlayGameController& controller);
    host::Task<> HitEntitiesAsync(kestrova::IPlayGameController& controller);

    // Still to be converted in this run; emptied as tiles are reported.
    kestrova::TileList affectedTilesForConvert;
    // Listed tiles whose matching was prevented at their turn: hit instead of converted.
    kestrova::TileList preventedTiles;
    // The specials made, keyed by the negated index of the tile they were made on, so that they
    // fire from the top row down, each row from right to left. Every copy of the ability has its
    // own map, so runs on different boards never share one.
    std::map<int, host::Ref<kestrova::Entity>> createdEntities;

    static constexpr double kPauseBeforeFiring = 0.2;
    static constexpr double kPauseAfterLine = 0.4;
    static constexpr double kPauseAfterOther = 0.25;

  protected:
    CustomRainbowConvertAbility() = default;
    CustomRainbowConvertAbility(const CustomRainbowConvertAbility&) = default;

  private:
    void OnReported(kestrova::IPlayGameController& controller, kestrova::Tile& tile,
                    kestrova::ColorIndex color);

    CustomRainbowConvertStrategy fallback_;
};

// Rainbow + line piece: the converted pieces become line pieces.
class CustomRainbowLineAbility final : public CustomRainbowConvertAbility {
  public:
    host::Ref<kestrova::Ability> Clone() const override { return CopyOf(*this); }
    // Starts the sequence under the input lock and returns at once.
    host::Task<> Run(kestrova::IPlayGameController& controller, kestrova::TileList targets) override;
    host::Ref<kestrova::Entity> CreateEntity(kestrova::IPlayGameController& controller,
                                             kestrova::ColorIndex color) override;
};

// Rainbow + bomb piece: the converted pieces become bomb pieces.
class CustomRainbowBombAbility final : public CustomRainbowConvertAbility {
  public:
    host::Ref<kestrova::Ability> Clone() const override { return CopyOf(*this); }
    // Starts the sequence under the input lock and returns at once.
    host::Task<> Run(kestrova::IPlayGameController& controller, kestrova::TileList targets) override;
    host::Ref<kestrova::Entity> CreateEntity(kestrova::IPlayGameController& controller,
                                             kestrova::ColorIndex color) override;
};

// The engine's converting rainbow whose special is a cross piece. No merge of this game makes it.
class CustomRainbowCrossAbility final : public kestrova::RainbowConvertAbility {
  public:
    host::Ref<kestrova::Ability> Clone() const override { return CopyOf(*this); }
    host::Ref<kestrova::Entity> CreateEntity(kestrova::IPlayGameController& controller,
                                             kestrova::ColorIndex color) override;
};

// A rainbow fired alone: takes itself off the board and hits every normal piece of its colour.
class CustomRainbowTargetColorAbility final : public kestrova::RainbowRandomAbility {
  public:
    explicit CustomRainbowTargetColorAbility(kestrova::ColorIndex color)
        : RainbowRandomAbility(false), colorIndex_(color) {}
    host::Ref<kestrova::Ability> Clone() const override { return CopyOf(*this); }

    // Ends when every target piece has been hit: without a view, before it returns.
    host::Task<> Run(kestrova::IPlayGameController& controller, kestrova::TileList targets) override;
    // The normal pieces (special pieces of the colour are left alone) of exactly the colour, on
    // tiles that are not rainbow-locked; never null.
    std::optional<kestrova::TileList> GetAffectedTiles(kestrova::IPlayGameController& controller,
                                                       const kestrova::TileList& targets) override;
    // As the base answers it, without listing the pieces: the list is never null.
    bool CanUseAbility(kestrova::IPlayGameController& controller, const kestrova::TileList& targets) override;
    std::optional<kestrova::ColorIndex> PickColor(const kestrova::TileList& matchableTiles,
                                                  kestrova::IPlayGameController& controller) override {
        return colorIndex_;
    }
    host::Task<> SendPrepareAbility(kestrova::IPlayGameController& controller, kestrova::TileList targets,
                                    kestrova::TileList affected);
    void Activate(kestrova::IPlayGameController& controller, kestrova::Tile& tile);

    kestrova::ColorIndex GetColorIndex() const { return colorIndex_; }

  private:
    host::Task<> RunWithView(kestrova::IPlayGameController& controller, kestrova::TileList targets);

    kestrova::ColorIndex colorIndex_;
};

// Two rainbows merged: every tile in play is hit.
class CustomHitAllAbility final : public kestrova::HitAllAbility {
  public:
    enum class Type : std::int32_t { HIT_ALL = 101, RAINBOW_DOUBLE = 102 };

    explicit CustomHitAllAbility(Type type) : customType_(type) {}
    host::Ref<kestrova::Ability> Clone() const override { return CopyOf(*this); }
    // With a view, ends when the sweep has ended; every tile not yet swept stays drop- and
    // rainbow-locked meanwhile, so nothing else reaches it. Without a view every hit has landed
    // when it returns.
    host::Task<> Run(kestrova::IPlayGameController& controller, kestrova::TileList targets) override;

    Type CustomType() const { return customType_; }

  private:
    host::Task<> RunWithView(kestrova::IPlayGameController& controller, kestrova::TileList targets,
                             kestrova::TileList affected);

    Type customType_;
};

// The fill-colour piece's clear of one colour; its type only chooses the animation.
class CustomHitSameColorAbility final : public kestrova::HitSameColorAbility {
  public:
    enum class TYPE : std::int32_t { JAMJAR = 0, MAGIC_WAND = 1 };

    CustomHitSameColorAbility(kestrova::ColorIndex color, TYPE type)
        : HitSameColorAbility(color), type(type) {}
    host::Ref<kestrova::Ability> Clone() const override { return CopyOf(*this); }

    TYPE type;
};

}  // namespace custom

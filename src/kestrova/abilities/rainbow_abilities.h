#pragma once
// The rainbow: alone it clears the pieces of one colour; merged with a coloured piece it clears
// that colour; merged with a special it turns the pieces of one colour into such specials and then
// fires them. Which tiles a converting rainbow takes, and its colour, is the convert strategy's.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "kestrova/contracts/capabilities.h"
#include "kestrova/model/ability.h"
#include "kestrova/rules/merge_condition.h"

namespace kestrova {

// The next affected tile of a dynamic rainbow and whether it is converted; nullopt at the end.
using AffectedTileSource = std::function<std::optional<std::pair<host::Ref<Tile>, bool>>()>;

class IRainbowConvertStrategy {
  public:
    virtual ~IRainbowConvertStrategy() = default;
    // The tile holds a kind that a rainbow converts.
    virtual bool HasConvertTargetEntity(const Tile& tile) = 0;
    // Nullopt for a colour below 0.
    virtual std::optional<TileList> GetAffectedTilesForConvert(IPlayGameController& controller,
                                                               ColorIndex color) = 0;
    virtual std::optional<TileList> GetAffectedTilesForHit(IPlayGameController& controller,
                                                           ColorIndex color) = 0;
    // A colour when the partner has none, avoiding `excludeColors` while some other is left.
    virtual ColorIndex PickColor(IPlayGameController& controller,
                                 const std::vector<ColorIndex>* excludeColors) = 0;
    // Sweeps the playing tiles again and again until a sweep finds nothing; the consumer must
    // rainbow-lock each tile before asking for the next. A colour below 0 throws on the first call.
    virtual AffectedTileSource EnumerateAffectedTiles(IPlayGameController& controller,
                                                      host::Ref<Entity> convertPiece,
                                                      ColorIndex searchColor) = 0;
};

// Converts normal and chameleon pieces of the colour; hits its other coloured pieces.
class DefaultRainbowConvertStrategy : public IRainbowConvertStrategy {
  public:
    bool HasConvertTargetEntity(const Tile& tile) override;
    std::optional<TileList> GetAffectedTilesForConvert(IPlayGameController& controller,
                                                       ColorIndex color) override;
    std::optional<TileList> GetAffectedTilesForHit(IPlayGameController& controller,
                                                   ColorIndex color) override;
    ColorIndex PickColor(IPlayGameController& controller,
                         const std::vector<ColorIndex>* excludeColors) override;
    AffectedTileSource EnumerateAffectedTiles(IPlayGameController& controller, host::Ref<Entity> convertPiece,
                                              ColorIndex searchColor) override;

  protected:
    virtual bool CanAffectTile(const Tile& tile, ColorIndex searchColor);
};

// Picks the colour most convertible pieces have.
class PickMostColorRainbowConvertStrategy final : public DefaultRainbowConvertStrategy {
  public:
    ColorIndex PickColor(IPlayGameController& controller,
                         const std::vector<ColorIndex>* excludeColors) override;
};

// Hits every matchable piece of the first target's colour.
class RainbowHitAbility final : public Ability {
  public:
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
    std::optional<TileList> GetAffectedTiles(IPlayGameController& controller, const TileList& targets) const;
    bool spreads = false;
};

// A rainbow alone: removes itself and hits every piece of a colour drawn from the board.
class RainbowRandomAbility : public Ability {
  public:
    explicit RainbowRandomAbility(bool splashOnActivatedTile) : splashOnActivated(splashOnActivatedTile) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
    // Every evaluation draws one number per matchable tile from the board's random.
    virtual std::optional<TileList> GetAffectedTiles(IPlayGameController& controller,
                                                     const TileList& targets);
    virtual std::optional<ColorIndex> PickColor(const TileList& matchableTiles,
                                                IPlayGameController& controller);

    bool splashOnActivated;
    bool spreads = false;

  protected:
    void Activate(IPlayGameController& controller, Tile& target);
};

// A rainbow merged with a coloured piece: hits that colour.
class RainbowByMergeAbility final : public Ability, public IRainbowByMergeAbility {
  public:
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    IRainbowByMergeAbility* AsRainbowByMerge() override { return this; }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
    ColorIndex GetColor() const override { return color_; }
    void SetColor(ColorIndex color) override { color_ = color; }
    static std::optional<TileList> GetAffectedTiles(IPlayGameController& controller, ColorIndex color);
    bool spreads = false;

  private:
    ColorIndex color_ = ColorIndex::NONE;
};

// A rainbow merged with a special (targets: activation tile, partner, rainbow). Each converted
// tile is reported twice by the view: the first report converts it, the second fires the special.
// A view that stops short (one report, or none) does not leave the turn open: when its animation
// task ends, what it did not report is converted and fired then.
class RainbowConvertAbility : public Ability {
  public:
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
    // Tries colours until one has tiles; false once no colour that was not tried can come.
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets,
                       std::vector<ColorIndex> excludeColors);
    // The special a converted piece becomes, of `color`.
    virtual host::Ref<Entity> CreateEntity(IPlayGameController& controller, ColorIndex color) = 0;

    static IRainbowConvertStrategy& GetStrategy(IPlayGameController& controller,
                                                DefaultRainbowConvertStrategy& fallback);
    static ColorIndex GetTargetColor(IPlayGameController& controller, Tile* target,
                                     const std::vector<ColorIndex>* excludeColors,
                                     DefaultRainbowConvertStrategy& fallback);
    // The usability loop shared with the dynamic rainbows.
    static bool AnyColourHasTiles(IPlayGameController& controller, Tile* partner,
                                  std::vector<ColorIndex> excludeColors);

    TileList affectedTilesForConvert;
    TileList affectedTilesForHit;

  protected:
    RainbowConvertAbility() = default;
    RainbowConvertAbility(const RainbowConvertAbility&) = default;
};

class RainbowLineAbility final : public RainbowConvertAbility {
  public:
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Ref<Entity> CreateEntity(IPlayGameController& controller, ColorIndex color) override;
};
class RainbowBombAbility final : public RainbowConvertAbility {
  public:
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Ref<Entity> CreateEntity(IPlayGameController& controller, ColorIndex color) override;
};
class RainbowCrossAbility final : public RainbowConvertAbility {
  public:
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Ref<Entity> CreateEntity(IPlayGameController& controller, ColorIndex color) override;
};
class RainbowFlyAwayAbility final : public RainbowConvertAbility {
  public:
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Ref<Entity> CreateEntity(IPlayGameController& controller, ColorIndex color) override;
};

// The specials that converting rainbows make: a new entity of `index` in `color`, and a line piece
// whose direction is one draw of the board's random.
host::Ref<Entity> MakeColouredSpecial(IPlayGameController& controller, EntityIndex index, ColorIndex color);
host::Ref<Entity> MakeRandomLine(IPlayGameController& controller, ColorIndex color);

}  // namespace kestrova

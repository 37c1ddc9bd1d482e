/*
 * Registers the title block, its fire and the theme applier with the prefab registry, so that tags
 * can fill their members. The applier's attributes go through ReadList, and its actions call Apply
 * with a fixed theme name.
 */
#include "ui/theme/theme_prefabs.h"

#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "ui/theme/theme_applier.h"
#include "ui/theme/title_holder.h"

namespace ui {

void RegisterThemeComponents(host::prefab::Registry& registry) {
    using host::prefab::Attribute;
    registry.Add<TitleHolder>("TitleHolder")
        .Reference<host::text::Label>("levelIndexText", &TitleHolder::levelIndexText)
        .Reference<host::Node>("bg", &TitleHolder::bg)
        .Reference<host::render::UiImage>("hardLevelBG", &TitleHolder::hardLevelBG)
        .Reference<FireHolder>("fireHolder", &TitleHolder::fireHolder);
    registry.Add<FireHolder>("FireHolder")
        .Reference<host::Node>("hardFire", &FireHolder::hardFire)
        .Reference<host::Node>("superHardFire", &FireHolder::superHardFire);

    // The number picks the list and must match the cases of ReadList and BindPending.
    auto list = [](int which) {
        return [which](ThemeApplier& c, const Attribute& a) {
            // The library is fetched when an attribute is read, not at registration.
            const auto& sprites = host::App::Get().Service<host::prefab::PrefabLibrary>().Sprites();
            const std::string error = ThemeApplierPrefabs::ReadList(
                c, which, a.Text(), [&sprites](const std::string& name) { return sprites.Find(name); });
            if (!error.empty()) a.Fail(error);
        };
    };
    registry.Add<ThemeApplier>("ThemeApplier")
        .Field("images", list(0))
        .Field("texts", list(1))
        .Field("objects", list(2))
        .Field("transforms", list(3))
        .Field("rects", list(4))
        .Action("Normal", [](ThemeApplier& c) { c.Apply("Normal"); })
        .Action("Hard", [](ThemeApplier& c) { c.Apply("Hard"); })
        .Action("VeryHard", [](ThemeApplier& c) { c.Apply("VeryHard"); });
}

}  // namespace ui

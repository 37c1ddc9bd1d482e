// The content build: turns the SVG art into packed atlases, and the sound recipes and music
// scores into WAV files.
// It runs as part of the ordinary build, once per changed input.

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <stb_rect_pack.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/audio/score.h"
#include "host/audio/synth.h"
#include "host/render/image.h"
#include "music_render.h"

namespace fs = std::filesystem;
using host::render::Image;

namespace {

// One rendered sprite on its way from BuildAtlas to WritePage. The border stays null when
// atlas.json gives none, and WritePage then leaves that key out of the index.
struct Raster {
    std::string name;
    std::string page;  // the atlas it goes to
    Image image;
    double pivotX = 0.5, pivotY = 0.5;
    nlohmann::json border;  // nine-slice insets in pixels [left, bottom, right, top]
};

// Binary mode passes the bytes on unchanged. A file that cannot be opened gives an empty string
// and no error, so a caller that must tell the two apart checks the file first, as BuildMusic
// does.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Renders one SVG, optionally with a style sheet for a colour variant, at `scale` pixels per unit.
bool RenderSvg(const fs::path& path, const std::string& css, double scale, Image& out, std::string& error) {
    // librsvg allocates the error behind this pointer and the caller frees it. Each early return
    // releases what exists by then: the error, the handle and, after a failed drawing, the
    // surface. `out` is assigned only once the drawing has worked.
    GError* gerror = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &gerror);
    if (!handle) {
        error = path.string() + ": " + (gerror ? gerror->message : "unreadable SVG");
        if (gerror) g_error_free(gerror);
        return false;
    }
    if (!css.empty() && !rsvg_handle_set_stylesheet(handle, reinterpret_cast<const guint8*>(css.data()),
                                                    css.size(), &gerror)) {
        error = path.string() + ": bad style sheet: " + (gerror ? gerror->message : "");
        if (gerror) g_error_free(gerror);
        g_object_unref(handle);
        return false;
    }
    gdouble width = 0, height = 0;
    // There is no intrinsic size in pixels when the width or height is a percentage. The logical
    // rectangle of the whole document (a null element id) is used then.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
        RsvgRectangle ink{}, logical{};
        rsvg_handle_get_geometry_for_element(handle, nullptr, &ink, &logical, nullptr);
        width = logical.width;
        height = logical.height;
    }
    // Rounding up keeps a partial last pixel: 10.2 units at scale 2 give 20.4, so 21 pixels. The
    // minimum of 1 keeps an empty document from asking for a surface without pixels.
    const int w = std::max(1, static_cast<int>(std::ceil(width * scale)));
    const int h = std::max(1, static_cast<int>(std::ceil(height * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    // The scale takes effect here: the document is fitted to a viewport that covers the whole
    // surface, so the context needs no scaling of its own.
    RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
    const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!ok) {
        error = path.string() + ": " + (gerror ? gerror->message : "cannot render");
        if (gerror) g_error_free(gerror);
        cairo_surface_destroy(surface);
        return false;
    }
    // Drawing still pending must reach the memory before it is read directly.
    cairo_surface_flush(surface);
    out = Image(w, h);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Cairo stores premultiplied BGRA in native order; un-premultiply for straight alpha.
            const auto* p = data + y * stride + x * 4;
            const unsigned a = p[3];
            // Divides by alpha with rounding: a stored 64 at alpha 128 gives (64 * 255 + 64) / 128
            // = 128. Alpha 0 gives 0 instead of a division by zero, and the cap keeps the result
            // within a byte.
            auto channel = [&](unsigned c) {
                return static_cast<std::uint8_t>(a ? std::min(255u, (c * 255 + a / 2) / a) : 0);
            };
            out.Set(x, y, {channel(p[2]), channel(p[1]), channel(p[0]), static_cast<std::uint8_t>(a)});
        }
    }
    cairo_surface_destroy(surface);
    return true;
}

// Packs one atlas page and writes `<name>.png` with its index `<name>.json`.
int WritePage(const std::string& name, const std::vector<Raster>& rasters, double scale, int padding,
              const fs::path& outDir) {
    // Pack into the smallest power-of-two square that holds everything, then into narrower pages
    // no taller than that square, each cut to its last used row; the page of least area is kept.
    // A mostly empty square would otherwise cost its whole size in memory once decoded.
    std::vector<stbrp_rect> rects(rasters.size());
    // Places the sprites on a page of this size and returns the height in use, or 0 if they do not
    // all fit. The positions stay in the shared `rects`, so each call overwrites the layout of the
    // one before.
    auto pack = [&](int width, int height) {
        for (std::size_t i = 0; i < rasters.size(); ++i) {
            rects[i] = {};
            rects[i].id = static_cast<int>(i);
            rects[i].w = rasters[i].image.width + 2 * padding;
            rects[i].h = rasters[i].image.height + 2 * padding;
        }
        std::vector<stbrp_node> nodes(static_cast<std::size_t>(width));
        stbrp_context context;
        stbrp_init_target(&context, width, height, nodes.data(), static_cast<int>(nodes.size()));
        // The packer sorts the rectangles while it works but puts them back in their old order, so
        // rects[i] still belongs to rasters[i] afterwards.
        if (!stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size()))) return 0;
        int used = 0;
        for (const auto& rect : rects)
            used = std::max(used, rect.y + rect.h);
        // Rounds up to a multiple of four: 501 used rows become 504. The height limits passed in
        // are multiples of four themselves, so the result never exceeds them.
        return (used + 3) / 4 * 4;
    };
    int side = 256;
    for (;; side *= 2) {
        if (side > 8192) {
            std::fprintf(stderr, "%s: the sprites do not fit an 8192 atlas\n", name.c_str());
            return 1;
        }
        if (pack(side, side)) break;
    }
    // Starts from the square, cut to its used rows. With side 1024 and 600 rows in use that is
    // 614,400 pixels; a page 512 wide with 1000 rows has 512,000 and replaces it. A width that
    // does not fit returns 0 and is passed over.
    int pageWidth = side, pageHeight = pack(side, side);
    for (int width = side / 2; width >= 256; width /= 2) {
        const int height = pack(width, side);
        if (height && static_cast<long>(width) * height < static_cast<long>(pageWidth) * pageHeight) {
            pageWidth = width;
            pageHeight = height;
        }
    }
    // The loop leaves `rects` holding its last trial, not the chosen one. Packing again with the
    // chosen width and the same height limit brings back the layout that was measured; without it
    // sprites would be copied to the wrong places, perhaps outside the atlas.
    pack(pageWidth, side);
    Image atlas(pageWidth, pageHeight);
    nlohmann::ordered_json index;
    index["width"] = pageWidth;
    index["height"] = pageHeight;
    index["pixelsPerUnit"] = scale;
    nlohmann::ordered_json list = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < rasters.size(); ++i) {
        const auto& raster = rasters[i];
        // The index points at the image itself, inside its padding: a rectangle at 0,0 with
        // padding 2 puts the sprite at 2,2.
        const int x0 = rects[i].x + padding, y0 = rects[i].y + padding;
        // Copy with the edge pixels repeated into the padding, so that filtering never bleeds.
        for (int y = -padding; y < raster.image.height + padding; ++y) {
            for (int x = -padding; x < raster.image.width + padding; ++x) {
                const int sx = std::clamp(x, 0, raster.image.width - 1);
                const int sy = std::clamp(y, 0, raster.image.height - 1);
                auto pixel = raster.image.At(sx, sy);
                // A padding pixel keeps the colour of the nearest edge pixel but is fully
                // transparent, so filtering across the border fades the edge out without tinting
                // it.
                if (sx != x || sy != y) pixel.a = 0;
                atlas.Set(x0 + x, y0 + y, pixel);
            }
        }
        nlohmann::ordered_json sprite;
        sprite["x"] = x0;
        sprite["y"] = y0;
        sprite["w"] = raster.image.width;
        sprite["h"] = raster.image.height;
        sprite["pivotX"] = raster.pivotX;
        sprite["pivotY"] = raster.pivotY;
        if (!raster.border.is_null()) sprite["border"] = raster.border;
        list[raster.name] = sprite;
    }
    index["sprites"] = list;
    fs::create_directories(outDir);
    if (!atlas.SavePng((outDir / (name + ".png")).string())) {
        std::fprintf(stderr, "%s: cannot write the atlas\n", name.c_str());
        return 1;
    }
    std::ofstream(outDir / (name + ".json")) << index.dump(1) << '\n';
    return 0;
}

// Renders the whole folder in memory and checks names and pages before the first WritePage, so a
// mistake in the art or the variants stops the build with no atlas written. The result serves as
// the exit code.
int BuildAtlas(const std::string& name, const fs::path& folder, const fs::path& outDir) {
    nlohmann::json settings = nlohmann::json::object();
    if (fs::exists(folder / "atlas.json")) {
        try {
            settings = nlohmann::json::parse(ReadText(folder / "atlas.json"));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", (folder / "atlas.json").c_str(), e.what());
            return 1;
        }
    }
    const double scale = settings.value("scale", 1.0);
    const int padding = settings.value("padding", 2);
    const nlohmann::json sprites = settings.value("sprites", nlohmann::json::object());
    const nlohmann::json variants = settings.value("variants", nlohmann::json::object());
    const nlohmann::json split = settings.value("split", nlohmann::json::array());
    // The atlas of a look: that of the first of its keys that is split off, else the shared one.
    auto pageOf = [&](const nlohmann::json& keys) {
        // A single key is wrapped in an array so that both forms take one path. For an atlas
        // "gems" with split ["red"], the keys ["stage2", "red"] lead to "gems_red". Where two keys
        // are split off, their order decides.
        for (const auto& key : keys.is_array() ? keys : nlohmann::json::array({keys}))
            if (std::find(split.begin(), split.end(), key) != split.end())
                return name + "_" + key.get<std::string>();
        return name;
    };

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".svg") files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting fixes the order in which sprites are packed and
    // listed.
    std::sort(files.begin(), files.end());
    std::vector<Raster> rasters;
    for (const auto& file : files) {
        const std::string base = file.stem().string();
        const nlohmann::json meta = sprites.value(base, nlohmann::json::object());
        // A sprite listed with variants is rendered once per variant style sheet. A list of keys
        // names the sprites name_variant; an object names each sprite itself and gives it one key
        // or a list of keys whose style sheets apply together (a colour and a stage, say).
        struct Look {
            std::string name, css, page;
        };
        std::vector<Look> looks;
        bool known = true;
        // Joins the style sheets in key order, so that a later one wins where two set the same
        // property with equal weight. An unknown key clears `known` and ends the join; the check
        // after the looks are gathered then stops the build.
        auto styleOf = [&](const nlohmann::json& keys) {
            std::string css;
            for (const auto& key : keys.is_array() ? keys : nlohmann::json::array({keys})) {
                const std::string name = key.get<std::string>();
                if (!variants.contains(name)) {
                    std::fprintf(stderr, "%s: unknown variant \"%s\"\n", file.c_str(), name.c_str());
                    known = false;
                    return css;
                }
                css += variants[name].get<std::string>();
                css += '\n';
            }
            return css;
        };
        // For "gem.svg", the list ["red", "blue"] makes gem_red and gem_blue, while the object
        // {"ruby": ["red", "big"]} makes one sprite, ruby, styled by both keys.
        if (meta.contains("variants") && meta["variants"].is_object()) {
            for (const auto& [spriteName, keys] : meta["variants"].items())
                looks.push_back({spriteName, styleOf(keys), pageOf(keys)});
        } else if (meta.contains("variants")) {
            for (const auto& variant : meta["variants"])
                looks.push_back({base + "_" + variant.get<std::string>(), styleOf(variant), pageOf(variant)});
        } else {
            looks.push_back({base, "", name});
        }
        if (!known) return 1;
        for (const auto& look : looks) {
            Raster raster;
            raster.name = look.name;
            raster.page = look.page;
            std::string error;
            // The sprite's own scale multiplies the folder's: 0.5 in a folder at 2 renders at 1
            // pixel per unit, while the index still records the folder's 2.
            if (!RenderSvg(file, look.css, scale * meta.value("scale", 1.0), raster.image, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            raster.pivotX = meta.value("pivotX", 0.5);
            raster.pivotY = meta.value("pivotY", 0.5);
            if (meta.contains("border")) raster.border = meta["border"];
            rasters.push_back(std::move(raster));
        }
    }
    // Two files or variants that give the same name would leave one sprite unreachable.
    std::map<std::string, int> seen;
    for (const auto& raster : rasters) {
        // Names must be unique over the whole folder, even when the two sprites would go to
        // different atlases.
        if (++seen[raster.name] == 2) {
            std::fprintf(stderr, "%s: the sprite \"%s\" is named twice\n", folder.c_str(),
                         raster.name.c_str());
            return 1;
        }
    }
    if (rasters.empty()) {
        std::fprintf(stderr, "%s: no SVG files\n", folder.c_str());
        return 1;
    }
    // Sprites of a split variant go to an atlas of their own, "<name>_<variant>", so that only the
    // look on screen is decoded and uploaded; the rest share "<name>". Each of them must exist, as
    // the build expects every one of them.
    std::map<std::string, std::vector<Raster>> pages;
    for (auto& raster : rasters)
        pages[raster.page].push_back(std::move(raster));
    // The shared atlas is always expected, so a folder whose sprites are all split off is refused.
    std::vector<std::string> expected{name};
    for (const auto& variant : split)
        expected.push_back(name + "_" + variant.get<std::string>());
    for (const auto& page : expected) {
        if (!pages.contains(page)) {
            std::fprintf(stderr, "%s: no sprite goes to the atlas \"%s\"\n", folder.c_str(), page.c_str());
            return 1;
        }
    }
    for (const auto& [page, members] : pages) {
        if (const int failed = WritePage(page, members, scale, padding, outDir)) return failed;
    }
    return 0;
}

// Writes 16-bit PCM behind a 44-byte header. The samples of all channels lie interleaved in one
// vector, whose size already counts each channel; `channels` changes only the header.
bool WriteWav(const fs::path& path, const std::vector<std::int16_t>& samples, int rate, int channels = 1) {
    std::ofstream out(path, std::ios::binary);
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 4 for "WAVE", 24 for the format
    // chunk and 8 for the header of the data chunk make the 36.
    put32(36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(static_cast<std::uint16_t>(channels));
    put32(static_cast<std::uint32_t>(rate));
    put32(static_cast<std::uint32_t>(rate * 2 * channels));
    put16(static_cast<std::uint16_t>(2 * channels));
    put16(16);
    out.write("data", 4);
    put32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
    return static_cast<bool>(out);
}

// Each recipe becomes a mono WAV named after the stem of its file. The first failure ends the run,
// and files written before it stay.
int BuildSounds(const std::vector<std::string>& recipes, const fs::path& outDir) {
    fs::create_directories(outDir);
    for (const auto& file : recipes) {
        host::audio::Recipe recipe;
        std::string error;
        if (!host::audio::ParseRecipe(ReadText(file), recipe, &error)) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
            return 1;
        }
        const auto name = fs::path(file).stem().string();
        // The seed follows the name, so a sound stays the same from build to build.
        std::uint32_t seed = 2166136261u;
        // An FNV-1a hash of the stem, wrapping at 32 bits. The cast gives bytes above 127 the same
        // value whether char is signed or not. Renaming a recipe changes its seed; editing it does
        // not.
        for (char c : name)
            seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
        if (!WriteWav(outDir / (name + ".wav"), host::audio::RenderRecipe(recipe, seed), 44100)) {
            std::fprintf(stderr, "%s: cannot write\n", (outDir / (name + ".wav")).c_str());
            return 1;
        }
    }
    return 0;
}

int BuildMusic(const std::vector<std::string>& scores, const fs::path& outDir, const std::string& soundFont) {
    constexpr int kRate = 44100;
    fs::create_directories(outDir);
    for (const auto& file : scores) {
        if (!fs::is_regular_file(file)) {
            std::fprintf(stderr, "%s: cannot read\n", file.c_str());
            return 1;
        }
        host::audio::Score score;
        host::audio::ScoreError parseError;
        if (!host::audio::ParseScore(ReadText(file), score, &parseError)) {
            std::fprintf(stderr, "%s:%s\n", file.c_str(), parseError.ToString().c_str());
            return 1;
        }
        std::vector<float> stereo;
        std::string error;
        if (!content_build::RenderScore(score, soundFont, kRate, stereo, &error)) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
            return 1;
        }
        // The render runs on past the last note. For a looping score FoldLoopTail works on the
        // buffer itself, given the loop length in frames at the rate of the render, while the
        // samples are still floats; the conversion to 16 bits comes after.
        if (score.Loops()) {
            host::audio::FoldLoopTail(
                stereo, static_cast<std::size_t>(host::audio::BeatToFrame(score, score.loopBeats, kRate)));
        }
        const auto name = fs::path(file).stem().string();
        if (!WriteWav(outDir / (name + ".wav"), host::audio::NormaliseToPcm(stereo), kRate, 2)) {
            std::fprintf(stderr, "%s: cannot write\n", (outDir / (name + ".wav")).c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

// Exactly one subcommand must be given. Options write into the local variables they are bound to,
// and the chosen builder's result becomes the exit code.
int main(int argc, char** argv) {
    CLI::App cli{"Builds the game's content: atlases from SVG art, sounds from recipes, music from scores"};
    cli.require_subcommand(1);
    auto* atlas = cli.add_subcommand("atlas", "Pack the SVG files of one folder into an atlas");
    std::string atlasName, folder, out;
    atlas->add_option("--name", atlasName, "Atlas name")->required();
    atlas->add_option("--folder", folder, "Folder of SVG files and its atlas.json")->required();
    atlas->add_option("--out", out, "Output folder")->required();
    auto* sounds = cli.add_subcommand("sounds", "Render sound recipes to WAV files");
    std::vector<std::string> recipes;
    std::string soundOut;
    sounds->add_option("--out", soundOut, "Output folder")->required();
    sounds->add_option("recipes", recipes, "Recipe files")->required();
    auto* music = cli.add_subcommand("music", "Render music scores to stereo WAV files");
    std::vector<std::string> scores;
    std::string musicOut, soundFont = content_build::kDefaultSoundFont;
    music->add_option("--out", musicOut, "Output folder")->required();
    music->add_option("--soundfont", soundFont, "General MIDI sound font")->capture_default_str();
    music->add_option("scores", scores, "Score files")->required();
    CLI11_PARSE(cli, argc, argv);
    if (*atlas) return BuildAtlas(atlasName, folder, out);
    if (*sounds) return BuildSounds(recipes, soundOut);
    if (*music) return BuildMusic(scores, musicOut, soundFont);
    return 2;
}

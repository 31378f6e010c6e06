// The data archives that the build generates beside the program, read the way the program reads
// them: the pre-loader and every step of the loader run against them on the engine (with the
// tests' recording device), so every picture, font and sound comes from the engine's own Texture,
// FontQuad and sound code. Checked: the skins the game draws of every registered picture, the
// level pictures, a glyph for every code-page position the fonts need, and every sound and music
// file decoded, with the level it is mixed at and without an offset.

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/GameGlobal.h"
#include "ui/GameConfiguration.h"
#include "ui/Global.h"
#include "menus/Loader.h"
#include "engine/EngineFixture.h"
#include "engine/FileManager.h"
#include "engine/Product.h"
#include "engine/ResourceManager.h"
#include "engine/Stream.h"
#include "engine/Utilities.h"
#include "language/Language.h"
#include "media/CodePageTable.h"
#include "media/FontQuad.h"
#include "media/MemoryImageFile.h"
#include "media/Quad.h"
#include "media/Sound.h"
#include "media/SoundStream.h"
#include "media/Texture.h"
#include "runtime/QelRuntime.h"

namespace {

// The engine with the pre-loader and the loader's steps run against the generated archives, up
// to the hand-over to the menus.
class GeneratedData : public EngineTestOn<QelRuntime> {
protected:
    void SetUp() override {
        EngineTestOn<QelRuntime>::SetUp();
        const WString folder = getDataArchiveFolder();
        for (const char16_t* archive : {u"VeskDiruzuri.dat", u"VeskDiruzuri.dat.language.v2", u"VeskDiruzuri.dat.1252"})
            ASSERT_TRUE(fileExists(folder + archive)) << wideToUtf8(folder + archive) << " was not generated";
        start();
        // English, code page 1252, without the language screen.
        engine->singleLanguage = 0;
        application = new GameGlobal();
        Loader* loader = application->initPreLoader();
        while (loader->currentStep < Loader::STEP_COUNT - 1) loader->loadStuff(false);
    }

    void TearDown() override {
        delete application;
        application = nullptr;
        EngineTestOn<QelRuntime>::TearDown();
    }

    // Every picture registered under a name, glyph pages apart.
    std::map<WString, Texture*> registeredPictures() {
        std::map<WString, Texture*> pictures;
        for (const auto& [name, object] : engine->pResourceManager->map) {
            if (!object->isKindOf(&Texture::classRecord)) continue;
            auto* texture = static_cast<Texture*>(object);
            if (texture->fileName.starts_with(u"gfx/font/")) continue;
            pictures[name] = texture;
        }
        return pictures;
    }

    std::vector<uint8_t> read(const WString& name) {
        int size = 0;
        std::unique_ptr<Stream> stream(engine->pFileManager->open(&size, name));
        std::vector<uint8_t> bytes(size_t(std::max(size, 0)));
        int done = 0;
        while (stream && done < size) {
            const int n = stream->read(bytes.data() + done, size - done);
            if (n <= 0) break;
            done += n;
        }
        bytes.resize(size_t(done));
        return bytes;
    }

    GameGlobal* application = nullptr;
};

const PixelRect& rectOf(Skin* skin) { return static_cast<Quad*>(skin)->sourceRect; }

struct SkinCount {
    const char16_t* name;
    size_t skins;  // the skins the game draws
    bool exact;    // the count is fixed (frame lists read by index or by count)
};

// The skins the game draws of each picture the pre-loader and the loader register.
const SkinCount kSkinCounts[] = {
    {u"gui-game-progressBar", 2, true},  // frame, filling
    {u"mousePointer", 2, true},          // arrow, aiming cursor
    {u"mvstudios", 1, false},
    {u"languageFlags", 15, true},  // en fr de it es ru he el pl ro pt ja ko cs nl
    {u"menu", 2, false},
    {u"menuInt", 2, false},
    {u"menuBool", 2, false},
    {u"speechBubble", 1, false},
    {u"speechBubble-noBear", 1, false},
    {u"speechArrow", 2, true},       // box, arrow
    {u"gui-game-editbox", 2, false},  // normal, highlighted frame
    {u"gui-game-button", 3, false},  // normal, highlighted, disabled frame
    {u"gui-game-button-speech", 2, false},
    {u"gui-game-square", 1, false},
    {u"gui-game-hud", 1, false},
    {u"logo", 1, false},
    {u"logoHoliday", 1, false},
    {u"intro", 1, false},
    {u"intro-bear", 1, false},
    {u"HUDbar", 1, false},
    {u"HUDicons", 2, true},     // lives, hearts
    {u"HUDprogress", 2, true},  // frame, filling
    {u"ladder", 1, true},
    {u"car", 5, true},  // engine, three wagons, coupling
    {u"placementIcons", 2, true},
    {u"dock", 9, true},   // plain slot, then one marker per colour
    {u"cargo", 8, true},  // one present per colour
    {u"fireball", 1, false},
    {u"wildcard", 1, false},
    {u"beam", 1, false},
    {u"launcher", 3, true},  // turntable, bow, hook
    {u"chain", 1, true},
    {u"bowstring", 2, false},
    {u"bonus", 8, true},
    {u"flare", 1, false},
    {u"smoke", 2, false},
    {u"circle", 1, false},
    {u"worldMap", 1, false},
    {u"worldMapMarkers", 2, true},
    {u"bear", 3, true},      // body, eyes open, eyes closed
    {u"bearHand", 2, true},  // the picture, and the bending strip the loader makes of it
    {u"awardStar", 1, false},
    {u"awardRibbon", 1, false},
    {u"howToPlay", 3, true},
    {u"heart", 2, false},  // its frames
    {u"snowFlake", 1, false},
    {u"hud-touchscreen", 1, false},
};

TEST_F(GeneratedData, EveryRegisteredPictureHasTheSkinsTheGameDraws) {
    const std::map<WString, Texture*> pictures = registeredPictures();
    for (const SkinCount& c : kSkinCounts) {
        SCOPED_TRACE(wideToUtf8(c.name));
        const auto found = pictures.find(c.name);
        ASSERT_NE(found, pictures.end()) << "not registered";
        Texture* texture = found->second;
        EXPECT_GT(texture->requestedWidth, 0);
        EXPECT_GT(texture->requestedHeight, 0);
        if (c.exact) {
            EXPECT_EQ(texture->skins.size(), c.skins);
        } else {
            EXPECT_GE(texture->skins.size(), c.skins);
        }
        for (size_t i = 0; i < texture->skins.size(); ++i)
            EXPECT_TRUE(engine->pResourceManager->getName(texture->skins[i]).starts_with(WString(c.name) + u":")) << "skin " << i;
        // The picture matches its skin description and reaches the device.
        const MemoryImageFile image(0, texture->fileName);
        EXPECT_EQ(image.width, texture->requestedWidth);
        EXPECT_EQ(image.height, texture->requestedHeight);
        EXPECT_EQ(image.bHasAlpha, texture->bHasAlpha);
        texture->makeResident();
        EXPECT_TRUE(texture->isResident());
    }
    // No picture of the loader goes without a required skin count.
    for (const auto& [pictureName, texture] : pictures) {
        const auto& name = pictureName;
        const bool listed = std::any_of(std::begin(kSkinCounts), std::end(kSkinCounts), [&](const SkinCount& c) { return name == c.name; });
        EXPECT_TRUE(listed) << wideToUtf8(name) << " (" << wideToUtf8(texture->fileName) << ") has no skin count to check";
    }
}

TEST_F(GeneratedData, PicturesCutIntoFramesAndBarsAreSingleQuads) {
    // Frames, bars and the bending hand are cut from one quad of one texture: a picture split
    // into tiles would give them skins of another kind.
    for (const char16_t* name : {u"gui-game-progressBar", u"HUDprogress", u"speechBubble", u"speechBubble-noBear", u"speechArrow",
                                 u"gui-game-editbox", u"gui-game-button", u"gui-game-button-speech", u"bearHand"}) {
        SCOPED_TRACE(wideToUtf8(name));
        QelBase* object = engine->pResourceManager->find(false, name);
        ASSERT_NE(object, nullptr);
        auto* texture = static_cast<Texture*>(object);
        EXPECT_TRUE(texture->tiles == nullptr || texture->tiles->firstChild == nullptr) << "split into tiles";
        for (Skin* skin : texture->skins) EXPECT_TRUE(skin->isKindOf(&Quad::classRecord));
    }
}

TEST_F(GeneratedData, LevelPicturesHaveADecorationSkinPerDecoration) {
    const std::pair<const char16_t*, size_t> levels[] = {{u"A1", 1}, {u"A8", 1}, {u"A12", 1}, {u"A5", 1}, {u"B3", 4}, {u"A13", 1},
                                                         {u"B4", 4}, {u"A2", 3}, {u"B2", 4},  {u"B1", 2}, {u"A14", 3}, {u"A7", 3}};
    for (const auto& [id, decorations] : levels) {
        SCOPED_TRACE(wideToUtf8(id));
        // Read as the loader reads them when it builds an archive.
        std::unique_ptr<Texture> scene(new Texture(0, format(u"xmas-edition/gfx/scene-%s.jpg", id)));
        ASSERT_EQ(scene->skins.size(), 1u);
        // A full-screen picture, shown squeezed to the 800 x 480 layout.
        EXPECT_EQ(scene->requestedWidth, 800);
        EXPECT_EQ(scene->requestedHeight, 600);
        EXPECT_FLOAT_EQ(scene->skins[0]->width, 800.0f);
        EXPECT_FLOAT_EQ(scene->skins[0]->height, 600.0f);
        std::unique_ptr<Texture> decoration(new Texture(0, format(u"xmas-edition/gfx/decoration-%s.tga", id)));
        EXPECT_EQ(decoration->skins.size(), decorations);
    }
}

TEST_F(GeneratedData, TiledBandsSpanTheirWholePicture) {
    // The track band and the chain repeat across their texture's width.
    const std::map<WString, Texture*> pictures = registeredPictures();
    for (const char16_t* name : {u"ladder", u"chain"}) {
        SCOPED_TRACE(wideToUtf8(name));
        const Texture* texture = pictures.at(name);
        ASSERT_EQ(texture->skins.size(), 1u);
        ASSERT_TRUE(texture->skins[0]->isKindOf(&Quad::classRecord));
        const PixelRect& s = rectOf(texture->skins[0]);
        EXPECT_EQ(s.left, 0);
        EXPECT_EQ(s.top, 0);
        EXPECT_EQ(s.width(), texture->requestedWidth);
        // The band's coordinates repeat by the texture's width, which the engine may round up.
        EXPECT_EQ(s.width(), texture->width);
    }
}

TEST_F(GeneratedData, PicturesLoadedWithHalvingFitTheirTexture) {
    // The progress bar is loaded with the flag that halves a picture larger than a texture may be
    // (256 a side); glyph pages with the flags that allow 512 and halve beyond it. None may need
    // the halving.
    const Texture* bar = registeredPictures().at(u"gui-game-progressBar");
    EXPECT_EQ(bar->scaleFactor, 1);
    EXPECT_LE(bar->requestedWidth, 256);
    EXPECT_LE(bar->requestedHeight, 256);
    int pages = 0;
    for (const auto& [name, object] : engine->pResourceManager->map) {
        if (!object->isKindOf(&Texture::classRecord)) continue;
        const auto* page = static_cast<const Texture*>(object);
        if (!page->fileName.starts_with(u"gfx/font/")) continue;
        ++pages;
        EXPECT_EQ(page->scaleFactor, 1) << wideToUtf8(page->fileName);
        EXPECT_LE(page->requestedWidth, 512) << wideToUtf8(page->fileName);
        EXPECT_LE(page->requestedHeight, 512) << wideToUtf8(page->fileName);
    }
    EXPECT_GE(pages, 5);
}

// Whether the glyph's rectangle of its decoded page holds any visible pixel.
bool inked(const MemoryImageFile& page, const PixelRect& s) {
    for (int y = s.top; y < s.bottom; ++y)
        for (int x = s.left; x < s.right; ++x)
            if ((page.pImageData[size_t(y) * size_t(page.width) + size_t(x)] >> 24) > 0x80) return true;
    return false;
}

TEST_F(GeneratedData, FontsHaveAGlyphForEveryCodePagePosition) {
    struct FontCase {
        const char16_t* name;
        int firstSymbol;
        bool accentParts;  // accented letters are built from base and accent glyphs
    };
    const FontCase fonts[] = {{u"fontTiny", 33, false},
                              {u"fontSmall", 0, false},
                              {u"fontMedium", 0, true},
                              {u"fontMediumOutline", 0, true},
                              {u"fontLarge", 0, true}};
    const int accents[] = {0x60, 0xB4, 0x88, 0x98, 0xA8, 0xB0};
    // The fonts were read through the current language's code page.
    ASSERT_EQ(WString(engine->pLanguage->getText(LANGUAGECODEPAGE)), u"1252");
    CodePageTable table;
    ASSERT_TRUE(table.selectBuiltIn(u"1252"));
    std::map<WString, std::unique_ptr<MemoryImageFile>> pages;
    for (const FontCase& c : fonts) {
        SCOPED_TRACE(wideToUtf8(c.name));
        QelBase* object = engine->pResourceManager->find(false, c.name);
        ASSERT_NE(object, nullptr) << "not registered";
        ASSERT_TRUE(object->isKindOf(&FontQuad::classRecord));
        auto* font = static_cast<FontQuad*>(object);
        // The glyph the font draws at a code-page position; null when none.
        auto glyph = [&](int position) { return font->getSymbol(table.codeUnit(position)).pBaseQuad; };
        auto hasInk = [&](int position) {
            const Quad* quad = glyph(position);
            if (!quad || !quad->pTexture) return false;
            std::unique_ptr<MemoryImageFile>& page = pages[quad->pTexture->fileName];
            if (!page) page = std::make_unique<MemoryImageFile>(0, quad->pTexture->fileName);
            return inked(*page, quad->sourceRect);
        };
        auto height = [&](int position) { return glyph(position) ? glyph(position)->sourceRect.height() : -1; };
        for (int p = 33; p < 256; ++p) ASSERT_NE(glyph(p), nullptr) << "no glyph at position " << p;
        // One line height for every letter; the tallest glyph sets it.
        const int line = height('A');
        for (int p : {int('H'), int('g'), int('y'), int('0'), 0x7F, 0xC9, 0xE9, 0xDF}) EXPECT_EQ(height(p), line) << "position " << p;
        for (int p = 33; p < 256; ++p) {
            const bool undefined = p == 0x81 || p == 0x8D || p == 0x8F || p == 0x90 || p == 0x9D || p == 0xA0 || p == 0xAD;
            if (!undefined) {
                EXPECT_TRUE(hasInk(p)) << "position " << p << " is blank";
            }
            EXPECT_LE(height(p), line) << "position " << p;
        }
        // The dotless i at 0x7F is narrower than a dotted one would need and has no dot.
        EXPECT_LE(glyph(0x7F)->sourceRect.width(), glyph('i')->sourceRect.width());
        if (c.firstSymbol == 0) {
            for (int p : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14}) {
                ASSERT_NE(glyph(p), nullptr) << "no pictogram at " << p;
                EXPECT_TRUE(hasInk(p)) << "pictogram " << p << " is blank";
            }
        }
        if (c.accentParts) {
            // Accents are trimmed to their ink so that they can be centred and lifted over a base.
            for (int p : accents) EXPECT_LT(height(p), line) << "accent " << p;
            EXPECT_EQ(height(0xB8), line) << "the cedilla hangs from the top line";
        }
    }
}

// Ogg Vorbis read from memory.
struct MemoryOgg {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
    static size_t read(void* to, size_t size, size_t count, void* self) {
        auto* m = static_cast<MemoryOgg*>(self);
        const size_t n = std::min(size * count, m->bytes->size() - m->at);
        std::memcpy(to, m->bytes->data() + m->at, n);
        m->at += n;
        return size ? n / size : 0;
    }
};

// A sound or music file decoded: its samples per channel, in [-1, 1] at full scale.
struct DecodedSound {
    bool ok = false;
    long rate = 0;
    std::vector<std::vector<float>> channels;
    float peak() const {
        float p = 0;
        for (const std::vector<float>& c : channels)
            for (float v : c) p = std::max(p, std::abs(v));
        return p;
    }
};

DecodedSound decode(const std::vector<uint8_t>& bytes) {
    DecodedSound out;
    MemoryOgg source{&bytes};
    OggVorbis_File vf;
    const ov_callbacks callbacks = {&MemoryOgg::read, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) return out;
    out.rate = ov_info(&vf, -1)->rate;
    out.channels.resize(size_t(std::max(ov_info(&vf, -1)->channels, 0)));
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n < 0) {
            ov_clear(&vf);
            return out;
        }
        if (n == 0) break;
        for (size_t c = 0; c < out.channels.size(); ++c) out.channels[c].insert(out.channels[c].end(), pcm[c], pcm[c] + n);
    }
    ov_clear(&vf);
    out.ok = !out.channels.empty() && out.rate > 0;
    return out;
}

double decibels(double amplitude) { return 20.0 * std::log10(amplitude); }

// The files of every sound and music stream the loader registered, each with whether it is music.
std::map<WString, bool> soundFiles(ResourceManager& resources) {
    std::map<WString, bool> files;
    for (const auto& [name, object] : resources.map) {
        if (const auto* sound = dynamic_cast<const Sound*>(object)) files[sound->name] = false;
        if (const auto* music = dynamic_cast<const SoundStream*>(object)) files[music->name] = true;
    }
    return files;
}

TEST_F(GeneratedData, EverySoundAndMusicFileDecodes) {
    const std::map<WString, bool> files = soundFiles(*engine->pResourceManager);
    // The menu tune, three game tunes (the third played by two streams), the hurry tune and 34 sounds.
    EXPECT_EQ(files.size(), 39u);
    for (const auto& [file, music] : files) {
        SCOPED_TRACE(wideToUtf8(file));
        const std::vector<uint8_t> bytes = read(file);
        ASSERT_FALSE(bytes.empty());
        const DecodedSound sound = decode(bytes);
        ASSERT_TRUE(sound.ok) << "decoding failed";
        EXPECT_GT(sound.channels[0].size(), 0u);
        EXPECT_GT(sound.peak(), 0.01f) << "silent";
    }
}

// The mixer adds every playing sound at its volume and clamps the sum. Each file must leave the
// headroom busy play needs at the default volumes: no sound effect, and no music at the default
// music volume, peaks above -6 dBFS.
TEST_F(GeneratedData, NoSoundPeaksAboveTheMixCeilingAtTheDefaultVolumes) {
    const GameConfiguration& defaults = application->gameConfiguration;
    const double soundGain = Global::globalVolume(defaults.soundVolume) / 10000.0;
    const double musicGain = Global::globalVolume(defaults.musicVolume) / 10000.0;
    for (const auto& [file, music] : soundFiles(*engine->pResourceManager)) {
        SCOPED_TRACE(wideToUtf8(file));
        const DecodedSound sound = decode(read(file));
        ASSERT_TRUE(sound.ok);
        EXPECT_LE(decibels(sound.peak() * (music ? musicGain : soundGain)), -6.0);
    }
}

// The loudness of the sounds relative to each other, set by ear: each file's peak in dBFS. The
// effects lie 6 dB under the levels they were set at; the music plays at the music volume (-4.1 dB
// at its default), which puts its loudness about 5 dB under the effects'. The codec moves a peak
// by up to 1.3 dB (the hand clap, a burst of noise), less than a listener hears in a mix.
struct SoundLevel {
    const char16_t* file;
    double peak;
};
const SoundLevel kSoundLevels[] = {
    {u"xmas-edition/sfx/music/theme.ogg", -2.5},  {u"xmas-edition/sfx/music/game1.ogg", -2.5},
    {u"xmas-edition/sfx/music/game2.ogg", -2.5},  {u"xmas-edition/sfx/music/game3.ogg", -2.5},
    {u"sfx/music/hurry.ogg", -2.5},               {u"sfx/boom.ogg", -6.9},
    {u"sfx/fireworkbang-short.ogg", -7.4},        {u"sfx/fireworkbang.ogg", -7.4},
    {u"sfx/depart.ogg", -7.4},                    {u"sfx/coupling.ogg", -8.0},
    {u"sfx/tootLong.ogg", -8.0},                  {u"sfx/tootShortx2.ogg", -8.0},
    {u"sfx/guitar1.ogg", -8.0},                   {u"sfx/guitar2.ogg", -8.0},
    {u"sfx/bell.ogg", -8.0},                      {u"sfx/jingleX3part.ogg", -8.0},
    {u"sfx/jingle03.ogg", -8.0},                  {u"sfx/jinglelose.ogg", -8.0},
    {u"sfx/jinglewin.ogg", -8.0},                 {u"sfx/fireball.ogg", -8.0},
    {u"sfx/hclap60.ogg", -8.0},                   {u"sfx/bow.ogg", -8.5},
    {u"sfx/trainBell-short.ogg", -8.5},           {u"sfx/applause-1.ogg", -8.5},
    {u"sfx/applause-2.ogg", -8.5},                {u"sfx/applause-3.ogg", -8.5},
    {u"sfx/pop.ogg", -9.1},                       {u"sfx/chugcontinuous2.ogg", -9.1},
    {u"sfx/stardust.ogg", -9.1},                  {u"sfx/vibe.ogg", -9.1},
    {u"sfx/bellsmall.ogg", -9.1},                 {u"sfx/clickXP.ogg", -10.5},
    {u"sfx/typewriter.ogg", -10.5},               {u"sfx/airbrake.ogg", -10.5},
    {u"sfx/jingle06.ogg", -10.5},                 {u"sfx/chainclick.ogg", -11.2},
    {u"sfx/clock-tick.ogg", -12.0},               {u"sfx/clocktick.slow.ogg", -12.0},
    {u"sfx/railsqueak.ogg", -13.0},
};

TEST_F(GeneratedData, SoundsKeepTheirLoudnessRelativeToEachOther) {
    const std::map<WString, bool> files = soundFiles(*engine->pResourceManager);
    EXPECT_EQ(std::size(kSoundLevels), files.size()) << "a sound without a level, or a level without its sound";
    for (const SoundLevel& level : kSoundLevels) {
        SCOPED_TRACE(wideToUtf8(level.file));
        EXPECT_TRUE(files.contains(level.file)) << "not registered by the loader";
        const DecodedSound sound = decode(read(level.file));
        ASSERT_TRUE(sound.ok);
        EXPECT_NEAR(decibels(sound.peak()), level.peak, 1.5);
    }
}

// A slow offset eats headroom and thumps on small speakers. No stretch of 100 ms of any sound may
// average beyond 1% of full scale (0.09 dB of the output's range). The average is weighted by a
// Hann window, which passes what lies below about 20 Hz and keeps real bass out of the reckoning
// (a plain average over 100 ms lets through up to 6% of a 50 Hz tone's amplitude).
TEST_F(GeneratedData, NoSoundCarriesASlowOffset) {
    for (const auto& [file, music] : soundFiles(*engine->pResourceManager)) {
        SCOPED_TRACE(wideToUtf8(file));
        const DecodedSound sound = decode(read(file));
        ASSERT_TRUE(sound.ok);
        const size_t window = size_t(sound.rate) / 10, step = size_t(sound.rate) / 200;  // 100 ms and 5 ms
        std::vector<double> weights(window);
        double total = 0;
        for (size_t i = 0; i < window; ++i) total += weights[i] = 0.5 - 0.5 * std::cos(6.283185307179586 * (double(i) + 0.5) / double(window));
        double worst = 0;
        for (const std::vector<float>& channel : sound.channels) {
            // Silence before and after: stretches that begin before the sound or end after it count too.
            std::vector<float> padded(window, 0.0f);
            padded.insert(padded.end(), channel.begin(), channel.end());
            padded.resize(padded.size() + window, 0.0f);
            for (size_t start = 0; start + window <= padded.size(); start += step) {
                double sum = 0;
                for (size_t i = 0; i < window; ++i) sum += weights[i] * padded[start + i];
                worst = std::max(worst, std::abs(sum / total));
            }
        }
        EXPECT_LE(worst, 0.01) << "a 100 ms stretch averages " << worst * 32767 << " of 32,767";
    }
}

}  // namespace

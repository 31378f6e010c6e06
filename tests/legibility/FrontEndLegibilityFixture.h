#pragma once
// A front-end screen of the generated data archives read for legibility, in a language (the first
// parameter, the language's index) at a picture width (the second): the figures painted into the
// menus' pictures are loaded, the language's code is known, and the contact sheets' folder exists.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <tuple>

#include "engine/Utilities.h"
#include "game/GameGlobal.h"
#include "menus/ArchiveScreenFixture.h"
#include "support/LegibilityCheck.h"
#include "ui/AppText.h"

#ifndef VESK_LEGIBILITY_DIR
#define VESK_LEGIBILITY_DIR "legibility"
#endif
#ifndef VESK_FIGURES_FILE
#define VESK_FIGURES_FILE "datagen/figures.txt"
#endif

class FrontEndLegibilityFixture : public ArchiveScreenFixture<GameGlobal>,
                                  public testing::WithParamInterface<std::tuple<int, int>> {
protected:
    int languageToLoad() const override { return std::get<0>(GetParam()); }
    void SetUp() override {
        ArchiveScreenFixture::SetUp();
        if (!application) return;
        std::string error;
        painted = loadPaintedFigures(VESK_FIGURES_FILE, error);
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_FALSE(painted.empty()) << "no figures in " << VESK_FIGURES_FILE;
        language = wideToUtf8(AppText::text(u"LANGUAGEISOCODE"));
        if (language.empty()) language = "lang" + std::to_string(std::get<0>(GetParam()));
        mkdir(VESK_LEGIBILITY_DIR, 0755);
    }

    // The language's code ("en", "de", ...), which names the contact sheets.
    std::string language;
    // The figures painted into the menus' pictures (the bear, the station, the tree, the train).
    PaintedFigures painted;
};

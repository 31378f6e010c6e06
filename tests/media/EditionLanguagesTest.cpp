// The languages the game's engine object offers for the edition's language mask.

#include <gtest/gtest.h>

#include <string>

#include "engine/Qel.h"
#include "language/Language.h"
#include "media/QelMedia.h"
#include "support/ChildChecks.h"
#include "support/TestFolder.h"

namespace {

// A mask whose only "1" lies past the five languages ("000001") made none of them available: the
// language screen showed no flag and had no way on. Every language is offered instead, and
// standard error names the key once.
TEST(EditionLanguages, AMaskWhoseOnlyLanguageDoesNotExistOffersEveryLanguage) {
    TestFolder edition("vesk-edition");
    Qel::staticConfigFolder = utf8ToWide(edition.path + "/");
    const std::string path = wideToUtf8(Qel::getStaticConfigFilePath());
    writeFileBytes(path,
                   "\xEF\xBB\xBF[Language]\r\nsingleLanguage=-1\r\nlanguageMask=000001\r\n\r\n[Edition]\r\nbHoliday=Yes\r\n\r\n"
                   "[Graphics]\r\nditherDepth=0\r\nhq2x=1\r\n\r\n");
    ChildStderr capture;
    {
        QelMedia engine;
        for (int32_t language = 0; language < LANGUAGE_COUNT; ++language)
            EXPECT_TRUE(engine.pLanguage->isLanguageAvailable(language)) << language;
    }
    const std::string err = capture.take();
    Qel::staticConfigFolder.clear();
    EXPECT_EQ(countOf(err, "'" + path + "': languageMask=000001 in section [Language]"), 1u) << err;
}

}  // namespace

// Why an image cannot be shown, as the error output and the error log say it: every format the
// kit tells apart has its own words in both message languages, and a TIFF file met while the
// TIFF module cannot be loaded says so first.

#include <gtest/gtest.h>

#include <string>

#include "core/errors/unreadable_image.h"
#include "messages/message_dictionary.h"
#include "messages/message_language.h"

namespace {

TEST(UnreadableImageText, EveryFormatHasItsWordsInBothLanguages) {
    using kit::ImageFormat;
    struct Case {
        kit::UndecodableImage why;
        const char* english;  // the whole text, or its start for a missing module
    };
    const Case cases[] = {
        {{ImageFormat::kPng, false}, "a PNG file that is damaged or too large"},
        {{ImageFormat::kJpeg, false}, "a JPEG file that is damaged or too large"},
        {{ImageFormat::kBmp, false},
         "a BMP file that is damaged, too large or of a kind not read (embedded JPEG or PNG)"},
        {{ImageFormat::kTiff, false}, "a TIFF file that is damaged or too large"},
        {{ImageFormat::kTiff, true}, "a TIFF file, and TIFF images cannot be read: "},
        {{ImageFormat::kUnknown, false},
         "not an image in a format that can be read (PNG, JPEG, BMP or TIFF)"},
    };
    const int language = MessageLanguage();
    std::string japanese_before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        SetMessageLanguage(1);
        const std::string english = UndecodableImageText(c.why, {});
        if (c.why.reader_missing)
            EXPECT_EQ(english.rfind(c.english, 0), 0u) << english;
        else
            EXPECT_EQ(english, c.english);
        SetMessageLanguage(0);
        const std::string japanese = UndecodableImageText(c.why, {});
        EXPECT_EQ(japanese.find(MessageErrorText), std::string::npos) << japanese;
        EXPECT_EQ(japanese.find(c.english), std::string::npos) << japanese;
        EXPECT_NE(japanese, japanese_before);
        japanese_before = japanese;
    }
    SetMessageLanguage(language);
}

// The words come from what the wording is given alone: why the TIFF module is missing is the
// failure passed, whatever this process's own module did (in the build tree it loads), and
// wording it loads nothing.
TEST(UnreadableImageText, AMissingReaderIsWordedFromWhatItIsGiven) {
    const kit::UndecodableImage why{kit::ImageFormat::kTiff, true};
    kit::ModuleFailure failure;
    failure.trouble = kit::ModuleTrouble::kLibraryMissing;
    failure.file = "pelta-tiff.so";
    failure.library = "libtiff.so.6";
    failure.package = "libtiff6";
    const int language = MessageLanguage();
    SetMessageLanguage(1);
    EXPECT_EQ(UndecodableImageText(why, failure),
              "a TIFF file, and TIFF images cannot be read: the library libtiff.so.6 that the TIFF "
              "module needs cannot be loaded (install the Debian package libtiff6)");
    SetMessageLanguage(0);
    const std::string japanese = UndecodableImageText(why, failure);
    EXPECT_NE(japanese.find("「libtiff.so.6」"), std::string::npos) << japanese;
    EXPECT_NE(japanese.find("「libtiff6」"), std::string::npos) << japanese;
    SetMessageLanguage(language);
}

}  // namespace

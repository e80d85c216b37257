// Why a sound cannot be played, as the error output and the error log say it: every kind the kit
// tells apart has its own words in both message languages, with the WAV file's encoding and
// format tag where the kit found them.

#include <gtest/gtest.h>

#include <string>

#include "messages/message_dictionary.h"
#include "messages/message_language.h"
#include "sound/manager/sound_messages.h"

namespace {

TEST(UnplayableSoundText, EveryKindHasItsWordsInBothLanguages) {
    using kit::UnplayableKind;
    struct Case {
        kit::UnplayableSound why;
        const char* english;
    };
    const Case cases[] = {
        {{UnplayableKind::kEmpty, "", ""}, "an empty file"},
        {{UnplayableKind::kWaveEncodingNotRead, "0x0020", "Yamaha ADPCM"},
         "a WAV file in Yamaha ADPCM (format tag 0x0020), an encoding that cannot be decoded"},
        {{UnplayableKind::kWaveOther, "0x7A3C", ""},
         "a WAV file that is damaged or in an encoding that cannot be decoded (format tag "
         "0x7A3C)"},
        {{UnplayableKind::kOgg, "", ""},
         "an Ogg file that is damaged or holds no Vorbis or Opus sound"},
        {{UnplayableKind::kOpusDamaged, "", ""}, "an Ogg Opus file that is damaged"},
        {{UnplayableKind::kVorbisAndOpusJoined, "", ""},
         "an Ogg file of Vorbis and Opus files joined end to end, which cannot be played as one "
         "sound"},
        {{UnplayableKind::kMp3Damaged, "", ""}, "an MP3 file that is damaged"},
        {{UnplayableKind::kSndfileDamaged, "", ""},
         "a WAV, AIFF or FLAC file that is damaged or of a kind that is not read"},
        {{UnplayableKind::kNotASound, "", ""},
         "not a sound in a format that can be played (WAV, Ogg Vorbis, Ogg Opus, MP3, FLAC or "
         "AIFF)"},
    };
    const int language = MessageLanguage();
    std::string japanese_before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        SetMessageLanguage(1);
        EXPECT_EQ(UnplayableSoundText(c.why), c.english);
        SetMessageLanguage(0);
        const std::string japanese = UnplayableSoundText(c.why);
        EXPECT_EQ(japanese.find(MessageErrorText), std::string::npos) << japanese;
        EXPECT_NE(japanese, c.english);
        // Each kind reads differently from the one before it.
        EXPECT_NE(japanese, japanese_before);
        japanese_before = japanese;
        for (const std::string& named : {c.why.format_tag, c.why.encoding})
            EXPECT_NE(japanese.find(named), std::string::npos) << named << " in " << japanese;
    }
    SetMessageLanguage(language);
}

}  // namespace

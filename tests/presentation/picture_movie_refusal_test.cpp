// A movie picture whose file the movie module cannot play: the error screen keeps its words
// (which suggest that memory ran out), and the reason goes beside them to the error log.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/errors/error_log.h"
#include "picture_fixture.h"
#include "support/error_screen_recorder.h"
#include "support/player_process.h"

namespace {

using namespace picture_test;

class PictureMovieRefusal : public PictureFixture {};

TEST_F(PictureMovieRefusal, AFileTheModuleCannotPlaySaysWhyInTheLog) {
    test_support::ErrorScreenRecorder errors;
    // RIFF and AVI marks, then bytes that hold no stream.
    std::string junk("RIFF\x10\x27\0\0AVI LIST", 16);
    for (int i = 0; i < 300; ++i) junk += char(i * 37 % 251);
    data_.Write("Movie/junk.avi", junk);
    Show(1, Image("Movie/junk.avi", 0, 0));
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_NE(errors.reports[0].line2.find("junk.avi"), std::string::npos);
    const std::string log = test_support::ReadIfThere(
        std::filesystem::path(Game().globals.ProgramFolder) / kErrorLogName);
    EXPECT_NE(log.find("Movie/junk.avi cannot be shown: a movie file that is damaged, or whose "
                       "video the movie module cannot decode\r\r\n"),
              std::string::npos)
        << log;
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "core/datafile/data_file.h"
#include "core/datafile/file_bytes.h"
#include "core/random/ms_crt_random.h"
#include "scramble_writer.h"
#include "support/error_screen_recorder.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using test_support::ErrorScreenRecorder;

std::vector<uint8_t> Ramp(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

TEST(DataFileRandom, FollowsTheCRuntimeSequence) {
    struct Case {
        uint32_t seed;
        std::vector<int> values;
    } cases[] = {{1, {41, 18467, 6334, 26500, 19169}}, {0, {38, 7719, 21238, 2437, 8855}}};
    for (const auto& c : cases) {
        MsCrtRandom random(c.seed);
        for (int expected : c.values) EXPECT_EQ(random.Next(), expected) << "seed " << c.seed;
    }
}

TEST(DataFileScramble, StoringThenCheckingGivesTheBodyBackWithItsSum) {
    struct Case {
        std::array<uint8_t, 3> seeds;
        int seed_count;
    } cases[] = {{{7, 200, 13}, 3}, {{0, 5, 0}, 3}, {{9, 0, 0}, 1}, {{255, 1, 0}, 2}};
    for (const auto& c : cases) {
        std::vector<uint8_t> file(10, 0);
        const std::vector<uint8_t> body = Ramp(1000);
        file.insert(file.end(), body.begin(), body.end());
        const std::vector<uint8_t> plain = file;
        ASSERT_TRUE(XorScrambleWithCheck(file, 10, file.size(), c.seed_count, c.seeds.data(), -1, 2,
                                         "unused"));
        EXPECT_EQ(file[2], DataFileCheckSum(body));
        EXPECT_NE(std::vector<uint8_t>(file.begin() + 10, file.end()), body);
        ASSERT_TRUE(XorScrambleWithCheck(file, 10, file.size(), c.seed_count, c.seeds.data(), 3, 2,
                                         "unused"));
        file[2] = plain[2];
        EXPECT_EQ(file, plain);
    }
}

TEST(DataFileScramble, MatchesTheGameWriterAndRunsPassesWithZeroSeeds) {
    // Seeds (0, 5, 0): passes 1 and 3 run with seed 0, pass 2 with seed 5; gamebuild's own
    // scrambler must produce the same bytes.
    const std::array<uint8_t, 3> seeds{0, 5, 0};
    std::vector<uint8_t> ours = Ramp(300);
    std::vector<uint8_t> theirs = ours;
    XorScrambleWithCheck(ours, 0, ours.size(), 3, seeds.data(), 0, 0, "");
    gamebuild::ScrambleRange(theirs, 0, theirs.size(), seeds);
    EXPECT_EQ(ours, theirs);
    // Pass 2 alone with seed 5 differs from all three, so the zero-seed passes did something.
    std::vector<uint8_t> only_pass_two = Ramp(300);
    const uint8_t second[] = {0, 5};
    XorScrambleWithCheck(only_pass_two, 0, only_pass_two.size(), 2, second, 0, 0, "");
    EXPECT_NE(ours, only_pass_two);
}

// The passes run sixteen generator lanes at a time (thirty-two with AVX2), every other byte as
// 16-bit words, every fifth byte in pieces of 80 (160 with AVX2): the lengths around those
// blocks, odd and even, must give the serial writer's bytes. The buffer ends where the range
// does, so that a word written past it shows in the sanitizer build.
TEST(DataFileScramble, MatchesTheGameWriterAtLengthsAroundTheLaneBlocks) {
    const std::array<uint8_t, 3> seeds{9, 200, 77};
    for (size_t start : {size_t{0}, size_t{3}}) {
        for (size_t length : {1,   2,   15,  16,  17,  31,  32,  33,  34,  63,  64,  65,
                              79,  80,  81,  95,  96,  97,  127, 128, 129, 159, 160, 161,
                              191, 192, 193, 255, 256, 257, 319, 320, 321, 479, 480, 481}) {
            std::vector<uint8_t> ours = Ramp(start + length);
            std::vector<uint8_t> theirs = ours;
            XorScrambleWithCheck(ours, start, start + length, 3, seeds.data(), 0, 0, "");
            gamebuild::ScrambleRange(theirs, start, start + length, seeds);
            EXPECT_EQ(ours, theirs) << "start " << start << ", length " << length;
        }
    }
}

// Large bodies are worked through in blocks of 32,000 bytes, each pass resuming its generator
// where the block before left it: lengths around the block ends must give the serial writer's
// bytes too.
TEST(DataFileScramble, MatchesTheGameWriterAcrossTheBlocksOfLargeBodies) {
    const std::array<uint8_t, 3> seeds{255, 1, 128};
    for (size_t start : {size_t{0}, size_t{7}}) {
        for (size_t length : {31999, 32000, 32001, 64017, 100003}) {
            std::vector<uint8_t> ours = Ramp(start + length);
            std::vector<uint8_t> theirs = ours;
            XorScrambleWithCheck(ours, start, start + length, 3, seeds.data(), 0, 0, "");
            gamebuild::ScrambleRange(theirs, start, start + length, seeds);
            EXPECT_EQ(ours, theirs) << "start " << start << ", length " << length;
        }
    }
}

// The sum taken while unscrambling is the plain sum of the bytes as the passes leave them, also
// where a byte at a block's edge differs, and with seeds that run no pass.
TEST(DataFileScramble, SumWhileUnscramblingIsThatOfTheUnscrambledBytes) {
    const struct {
        std::array<uint8_t, 3> seeds;
        int seed_count;
    } keys[] = {{{255, 1, 128}, 3}, {{9, 0, 0}, 1}, {{0, 0, 0}, 3}, {{4, 5, 6}, 0}};
    for (const auto& key : keys) {
        for (size_t start : {size_t{0}, size_t{7}}) {
            for (size_t length : {0, 1, 31999, 32000, 32001, 64000, 64017}) {
                for (size_t changed : {size_t{0}, size_t{31999}, size_t{32000}, length - 1}) {
                    std::vector<uint8_t> ours = Ramp(start + length);
                    if (changed < length) ours[start + changed] ^= 0x5A;
                    std::vector<uint8_t> theirs = ours;
                    const uint8_t sum = UnscrambleAndSum(ours, start, start + length,
                                                         key.seed_count, key.seeds.data());
                    XorScrambleWithCheck(theirs, start, start + length, key.seed_count,
                                         key.seeds.data(), 0, 0, "");
                    unsigned plain = 0;
                    for (size_t i = start; i < theirs.size(); ++i) plain += theirs[i];
                    const std::string where = "start " + std::to_string(start) + ", length " +
                                              std::to_string(length) + ", changed " +
                                              std::to_string(changed);
                    EXPECT_EQ(ours, theirs) << where;
                    EXPECT_EQ(sum, static_cast<uint8_t>(plain)) << where;
                }
            }
        }
    }
    // An end past the buffer is cut to it, as for XorScrambleWithCheck.
    std::vector<uint8_t> bytes = Ramp(100);
    const std::array<uint8_t, 3> seeds{1, 2, 3};
    const uint8_t sum = UnscrambleAndSum(bytes, 10, 500, 3, seeds.data());
    EXPECT_EQ(sum, DataFileCheckSum(std::span<const uint8_t>(bytes).subspan(10)));
}

// The check value is the low byte of the sum of the bytes; it is added sixteen bytes at a time,
// so lengths around those blocks are compared with a plain sum.
TEST(DataFileScramble, CheckSumIsTheLowByteOfTheByteSumAtEveryLength) {
    for (size_t length : {0, 1, 15, 16, 17, 31, 32, 33, 1000, 4099}) {
        std::vector<uint8_t> bytes(length);
        for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(255 - i * 13);
        unsigned plain = 0;
        for (uint8_t b : bytes) plain += b;
        EXPECT_EQ(DataFileCheckSum(bytes), static_cast<uint8_t>(plain)) << length;
    }
}

TEST(DataFileScramble, AllZeroSeedsChangeNothingAndCheckNothing) {
    const uint8_t zeros[3] = {0, 0, 0};
    std::vector<uint8_t> file = Ramp(50);
    file[2] = 0x55;  // not the sum
    const std::vector<uint8_t> before = file;
    EXPECT_TRUE(XorScrambleWithCheck(file, 10, file.size(), 3, zeros, 3, 2, "x"));
    EXPECT_TRUE(XorScrambleWithCheck(file, 10, file.size(), 3, zeros, -1, 2, "x"));
    EXPECT_EQ(file, before);
}

TEST(DataFileScramble, EmptyBodyHasSumZero) {
    std::vector<uint8_t> file(10, 0);
    file[2] = 9;
    ASSERT_TRUE(XorScrambleWithCheck(file, 10, 10, 0, nullptr, -1, 2, ""));
    EXPECT_EQ(file[2], 0);
    EXPECT_TRUE(XorScrambleWithCheck(file, 10, 10, 0, nullptr, 3, 2, ""));
}

TEST(DataFileScramble, FailedCheckRenamesTheFileAndReports) {
    struct Case {
        std::vector<std::string> taken;  // suffixes already present
        std::string expected_suffix;
    } cases[] = {
        {{}, ".broken"}, {{".broken"}, ".brokenx"}, {{".broken", ".brokenx"}, ".brokenxx"}};
    for (const auto& c : cases) {
        test_support::TempDir dir;
        const std::string name = (dir.path() / "Data.dat").string();
        dir.Write("Data.dat", "data");
        for (const auto& suffix : c.taken) dir.Write("Data.dat" + suffix, "old");
        ErrorScreenRecorder recorder;
        std::vector<uint8_t> file = Ramp(40);
        file[2] = static_cast<uint8_t>(DataFileCheckSum(std::span(file).subspan(10)) + 1);
        EXPECT_FALSE(XorScrambleWithCheck(file, 10, file.size(), 0, nullptr, 3, 2, name));
        EXPECT_FALSE(std::filesystem::exists(name));
        EXPECT_EQ(dir.Read("Data.dat" + c.expected_suffix), "data");
        ASSERT_EQ(recorder.reports.size(), 1u);
        EXPECT_TRUE(recorder.reports[0].flush);
        EXPECT_NE(recorder.reports[0].line1.find(name), std::string::npos);
        EXPECT_EQ(recorder.reports[0].line2, "");
        EXPECT_EQ(recorder.reports[0].line3, "");
    }
}

TEST(DataFileScramble, ProjectSequenceIsItsOwnInverseAndMatchesTheWriter) {
    for (int8_t seed : {int8_t{0}, int8_t{17}, int8_t{-3}}) {
        std::vector<uint8_t> ours = Ramp(64);
        std::vector<uint8_t> theirs = ours;
        XorWithProjectSequence(ours, seed);
        gamebuild::XorProjectFile(theirs, seed);
        EXPECT_EQ(ours, theirs) << int(seed);
        XorWithProjectSequence(ours, seed);
        EXPECT_EQ(ours, Ramp(64));
    }
}

// The sequence runs in generator lanes, sixteen or thirty-two at a time: lengths around those
// blocks must give the serial writer's bytes, and nothing past the end is touched.
TEST(DataFileScramble, ProjectSequenceMatchesTheWriterAtLengthsAroundTheLaneBlocks) {
    for (int8_t seed : {int8_t{1}, int8_t{-128}}) {
        for (size_t length : {0, 1, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 97, 1000, 4099}) {
            std::vector<uint8_t> ours = Ramp(length + 1);
            std::vector<uint8_t> theirs = Ramp(length);
            XorWithProjectSequence(std::span<uint8_t>(ours).first(length), seed);
            gamebuild::XorProjectFile(theirs, seed);
            EXPECT_EQ(std::vector<uint8_t>(ours.begin(), ours.begin() + ptrdiff_t(length)), theirs)
                << "seed " << int(seed) << ", length " << length;
            EXPECT_EQ(ours.back(), Ramp(length + 1).back()) << "length " << length;
        }
    }
}

// Every header form of a 10-byte-header file, with zero and non-zero seeds: the body comes
// back, the key block is skipped, and a damaged byte is caught exactly when a seed is set.
TEST(DataFileHeader, FormsUnscrambleSkipKeyBlockAndCheck) {
    using gamebuild::FileForm;
    struct Case {
        FileForm form;
        std::array<uint8_t, 3> seeds;
        DataFileForm expected;
        bool checked;
    } cases[] = {
        {FileForm::Plain, {0, 0, 0}, DataFileForm::Plain, false},
        {FileForm::Plain, {0, 4, 0}, DataFileForm::Plain, true},
        {FileForm::Keyed, {0, 0, 0}, DataFileForm::Keyed, false},
        {FileForm::Keyed, {3, 9, 27}, DataFileForm::Keyed, true},
        {FileForm::Scrambled, {0, 0, 0}, DataFileForm::Scrambled, false},
        {FileForm::Scrambled, {200, 0, 1}, DataFileForm::Scrambled, true},
    };
    const std::vector<uint8_t> body = Ramp(200);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.form) * 1000 + c.seeds[0] + c.seeds[1] + c.seeds[2]);
        gamebuild::ContainerOptions options;
        options.form = c.form;
        options.seeds = c.seeds;
        options.key = {0x11, 0x22, 0x33};
        std::vector<uint8_t> file =
            gamebuild::BuildDataFile(gamebuild::DatabaseHeader(), body, options);
        auto opened = OpenDataFileBody(file, kDatabaseFileLayout);
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(opened->form, c.expected);
        EXPECT_TRUE(opened->utf8);
        ASSERT_EQ(file.size() - opened->body_start, body.size());
        EXPECT_TRUE(std::equal(body.begin(), body.end(), file.begin() + opened->body_start));
        if (c.form == FileForm::Keyed) {
            EXPECT_EQ(opened->key_bytes, options.key);
        }
        ErrorScreenRecorder recorder;
        EXPECT_TRUE(VerifyDataFileBody(file, kDatabaseFileLayout, *opened, file.size(), ""));
        file[opened->body_start + 5] ^= 1;
        EXPECT_EQ(VerifyDataFileBody(file, kDatabaseFileLayout, *opened, file.size(), ""),
                  !c.checked);
    }
}

// A data file's bytes are read into memory of their own: another program that cuts the file
// short once they are read (an author's editor saving it) changes nothing of what is parsed, in
// every form, whether the file is small or large (megabytes). Bytes that viewed the file where
// it lay in a mapping ended the process with a bus error at their first read past the cut.
TEST(DataFileHeader, BytesReadStayAsReadWhenTheFileIsCutShortAfterwards) {
    using gamebuild::FileForm;
    struct Case {
        FileForm form;
        std::array<uint8_t, 3> seeds;
        size_t body_size;  // several pages, so that the cut leaves whole pages behind it
    } cases[] = {
        {FileForm::Plain, {0, 0, 0}, 5 * 4096},
        {FileForm::Plain, {0, 4, 0}, 5 * 4096},
        {FileForm::Keyed, {3, 9, 27}, 5 * 4096},
        {FileForm::Scrambled, {200, 0, 1}, 5 * 4096},
        {FileForm::Plain, {0, 0, 0}, (size_t(2) << 20) - 10},
        {FileForm::Scrambled, {200, 0, 1}, (size_t(4) << 20) + 4097},
    };
    test_support::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.form) * 1000 + c.seeds[0] + c.seeds[1] + c.seeds[2]);
        SCOPED_TRACE(c.body_size);
        const std::vector<uint8_t> body = Ramp(c.body_size);
        gamebuild::ContainerOptions options;
        options.form = c.form;
        options.seeds = c.seeds;
        options.key = {0x11, 0x22, 0x33};
        std::vector<uint8_t> buffer =
            gamebuild::BuildDataFile(gamebuild::DatabaseHeader(), body, options);
        const fs::path file = dir.Write("Data.dat", std::string(buffer.begin(), buffer.end()));
        const std::string path = file.string();
        std::optional<FileBuffer> bytes = ReadDataFileBytes(path);
        ASSERT_TRUE(bytes.has_value());
        fs::resize_file(file, 10);
        EXPECT_TRUE(std::ranges::equal(*bytes, buffer));
        auto expected = OpenDataFileBody(buffer, kDatabaseFileLayout);
        auto opened = OpenDataFileBody(*bytes, kDatabaseFileLayout);
        ASSERT_TRUE(expected.has_value() && opened.has_value());
        EXPECT_EQ(opened->form, expected->form);
        EXPECT_EQ(opened->seeds, expected->seeds);
        EXPECT_EQ(opened->body_start, expected->body_start);
        EXPECT_EQ(opened->key_bytes, expected->key_bytes);
        EXPECT_TRUE(std::ranges::equal(*bytes, buffer));
        EXPECT_TRUE(std::equal(body.begin(), body.end(), bytes->end() - ptrdiff_t(body.size())));

        ErrorScreenRecorder recorder;
        EXPECT_TRUE(VerifyDataFileBody(*bytes, kDatabaseFileLayout, *opened, bytes->size(), path));
    }
    // Too short for a header.
    dir.Write("Short.dat", std::string(9, '\0'));
    std::optional<FileBuffer> short_file = ReadDataFileBytes((dir.path() / "Short.dat").string());
    ASSERT_TRUE(short_file.has_value());
    EXPECT_FALSE(OpenDataFileBody(*short_file, kDatabaseFileLayout).has_value());
    EXPECT_FALSE(ReadDataFileBytes((dir.path() / "Missing.dat").string()).has_value());
    EXPECT_FALSE(ReadDataFileBytes(dir.path().string()).has_value());
}

TEST(DataFileHeader, PlainLettersWithAnotherKindLetterAreScrambled) {
    gamebuild::ContainerOptions options;
    options.seeds = {1, 2, 3};
    options.form = gamebuild::FileForm::Plain;
    std::vector<uint8_t> file =
        gamebuild::BuildDataFile(gamebuild::DatabaseHeader(), Ramp(20), options);
    EXPECT_EQ(DetectDataFileForm(file, kDatabaseFileLayout), DataFileForm::Plain);
    EXPECT_EQ(DetectDataFileForm(file, kCommonEventFileLayout), DataFileForm::Scrambled);
}

TEST(DataFileHeader, TwentyByteHeaderIsPlainOrScrambled) {
    for (auto form : {gamebuild::FileForm::Plain, gamebuild::FileForm::Scrambled}) {
        gamebuild::ContainerOptions options;
        options.form = form;
        options.seeds = {5, 6, 7};
        const std::vector<uint8_t> body = Ramp(77);
        std::vector<uint8_t> file = gamebuild::BuildDataFile(gamebuild::MapHeader(), body, options);
        auto opened = OpenDataFileBody(file, kMapFileLayout);
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(opened->body_start, 20u);
        EXPECT_TRUE(std::equal(body.begin(), body.end(), file.begin() + 20));
        EXPECT_TRUE(VerifyDataFileBody(file, kMapFileLayout, *opened, file.size(), ""));
    }
}

TEST(DataFileHeader, ShortFilesAndKeyBlocksThatDoNotFitAreRefused) {
    std::vector<uint8_t> short_file(9, 0);
    EXPECT_FALSE(OpenDataFileBody(short_file, kDatabaseFileLayout).has_value());
    gamebuild::ContainerOptions options;
    options.form = gamebuild::FileForm::Keyed;
    options.key = std::vector<uint8_t>(50, 1);
    const std::vector<uint8_t> whole =
        gamebuild::BuildDataFile(gamebuild::DatabaseHeader(), {}, options);
    // Cut inside the 5 bytes, inside the count, inside the key bytes.
    for (size_t size : {size_t{12}, size_t{17}, size_t{30}, whole.size() - 1}) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + size);
        EXPECT_FALSE(OpenDataFileBody(cut, kDatabaseFileLayout).has_value()) << size;
    }
    std::vector<uint8_t> full = whole;
    EXPECT_TRUE(OpenDataFileBody(full, kDatabaseFileLayout).has_value());
}

}  // namespace

// The links of Ogg files and the pages each link's decoder is shown: a header group of many
// streams no decoder plays, a page of a stream no link began, a page that fails its checksum,
// and a stop of the player at every step of the open.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kit/audio/decoder.h"
#include "kit/audio/ogg_links.h"
#include "support/sound_fixtures.h"

namespace {

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

Bytes Share(std::vector<uint8_t> bytes) {
    return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

std::vector<float> Tone(int frames) {
    return test_sounds::Sine(48000, 600, size_t(frames), 0.5);
}

struct Codec {
    const char* name;
    std::vector<uint8_t> (*file)(const std::vector<float>& tone);
    std::vector<uint8_t> (*chain)(int links, int frames_per_link);
    int64_t chain_link_frames;  // what a link of the chain plays of its 960 frames
};

std::vector<uint8_t> VorbisFile(const std::vector<float>& tone) {
    return test_sounds::OggVorbis(tone, 48000, 1);
}
std::vector<uint8_t> OpusFile(const std::vector<float>& tone) {
    return test_sounds::OggOpus(tone, 1);
}

// The test writer's Opus files play their frames less a pre-skip of 312.
const Codec kCodecs[] = {
    {"vorbis", VorbisFile, test_sounds::ChainedOggVorbis, 960},
    {"opus", OpusFile, test_sounds::ChainedOggOpus, 960 - 312},
};

// Every frame the decoder hands out from where it stands.
int64_t FramesLeft(kit::Decoder& decoder) {
    std::vector<float> piece(999 * size_t(decoder.channels()));
    int64_t total = 0;
    while (const size_t got = decoder.Read(piece.data(), 999)) total += int64_t(got);
    return total;
}

// A header group of 30,000 streams that no decoder plays (pages of 29 bytes, as a fuzzer or a
// careless muxer makes them): the decoder is shown the pages of its own stream alone, opens the
// file, plays it whole and seeks in it, across the place the other pages were.
TEST(OggLinks, AHeaderGroupOfManyStreamsPlaysItsOwnStream) {
    for (const Codec& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        const std::vector<uint8_t> plain = codec.file(Tone(48000));
        const Bytes junk = Share(test_sounds::WithJunkStreams(plain, 30000));
        const kit::OggLinks links = kit::FindOggLinks(junk->data(), junk->size());
        ASSERT_EQ(links.links.size(), 1u);
        EXPECT_EQ(kit::OggLinkReader(junk->data(), links, 0).Size(), plain.size());

        std::unique_ptr<kit::Decoder> reference = kit::OpenDecoder(Share(plain));
        std::unique_ptr<kit::Decoder> decoder = kit::OpenDecoder(junk);
        ASSERT_TRUE(reference);
        ASSERT_TRUE(decoder);
        EXPECT_EQ(decoder->length(), reference->length());
        EXPECT_EQ(FramesLeft(*decoder), decoder->length());
        const int64_t middle = decoder->length() / 2 + 7;
        ASSERT_TRUE(decoder->Seek(middle));
        EXPECT_EQ(FramesLeft(*decoder), decoder->length() - middle);
    }
}

// A stop asked for at a given check of the open, and every check after it.
std::atomic<int> checks{0};
std::atomic<int> stop_at{0};
bool CountedStop() {
    return ++checks >= stop_at;
}

struct CountedStops {
    explicit CountedStops(int at) {
        checks = 0;
        stop_at = at;
        kit::SetOpenGivenUpForTest(CountedStop);
    }
    ~CountedStops() { kit::SetOpenGivenUpForTest(nullptr); }
};

// The checks the link scan of `bytes` makes, with no stop.
int ScanChecks(const Bytes& bytes) {
    CountedStops never(1 << 30);
    kit::FindOggLinks(bytes->data(), bytes->size());
    return checks;
}

// The scan of a single link looks at the stop as it goes (its header group of many streams
// alone cost the decoding libraries minutes): a stop at its second piece gives it up.
TEST(OggLinks, AStopDuringTheScanOfOneLinkGivesItsOpenUp) {
    for (const Codec& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        const Bytes junk = Share(test_sounds::WithJunkStreams(codec.file(Tone(4800)), 10000));
        ASSERT_GT(ScanChecks(junk), 2);
        {
            CountedStops stop(2);
            EXPECT_TRUE(kit::FindOggLinks(junk->data(), junk->size()).links.empty());
            EXPECT_FALSE(kit::OpenDecoder(junk));
        }
        EXPECT_TRUE(kit::OpenDecoder(junk));
    }
}

// A stop that comes once the links are found, while they are opened one by one, gives the open up
// before its next link.
TEST(OggLinks, AStopWhileTheLinksAreOpenedGivesTheOpenUp) {
    for (const Codec& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        const Bytes chain = Share(codec.chain(5, 960));
        const int scan = ScanChecks(chain);
        for (int after = 1; after <= 2; ++after) {
            SCOPED_TRACE(after);
            CountedStops stop(scan + after);
            EXPECT_FALSE(kit::OpenDecoder(chain));
            EXPECT_GT(checks, scan);
        }
        EXPECT_TRUE(kit::OpenDecoder(chain));
    }
}

std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(PELTA_TEST_DATA_DIR) + "/sound/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where the second link of `chain` starts: its first page that begins a stream after one that
// did not.
size_t SecondLinkPage(const std::vector<uint8_t>& chain, const std::vector<size_t>& pages) {
    size_t page = 1;
    while (page < pages.size() && (chain[pages[page] + 5] & 2) == 0) ++page;
    return page;
}

// A page of a stream that no link began (opusenc's first audio page), where a chain's links meet
// or after its last, is left out: every link plays, its whole length (the open of the whole file
// by libvorbisfile this once fell back to kept every link's setup and then refused the file).
TEST(OggLinks, APageOfAStreamNoLinkBeganIsLeftOut) {
    constexpr int kLinks = 200;
    const std::vector<uint8_t> other = ReadFixture("mono_then_stereo.opus");
    const std::vector<size_t> pages = test_sounds::OggPageStarts(other);
    ASSERT_GE(pages.size(), 4u);
    const std::vector<uint8_t> stray(other.begin() + ptrdiff_t(pages[2]),
                                     other.begin() + ptrdiff_t(pages[3]));
    ASSERT_EQ(stray[5], 0);  // it neither begins nor ends its stream
    for (const Codec& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        const std::vector<uint8_t> chain = codec.chain(kLinks, 960);
        const std::vector<size_t> starts = test_sounds::OggPageStarts(chain);
        const size_t second = SecondLinkPage(chain, starts);
        ASSERT_LT(second, starts.size());
        struct Where {
            const char* what;
            size_t at;
        };
        for (const Where& where :
             {Where{"at the end", chain.size()}, Where{"between links", starts[second]}}) {
            SCOPED_TRACE(where.what);
            std::vector<uint8_t> bytes = chain;
            bytes.insert(bytes.begin() + ptrdiff_t(where.at), stray.begin(), stray.end());
            std::unique_ptr<kit::Decoder> decoder = kit::OpenDecoder(Share(bytes));
            ASSERT_TRUE(decoder);
            EXPECT_EQ(decoder->length(), kLinks * codec.chain_link_frames);
            EXPECT_EQ(FramesLeft(*decoder), kLinks * codec.chain_link_frames);
        }
    }
}

// A one-page link of a stream that is neither Vorbis nor Opus (a page that begins a stream and no
// page of it after) is no link wherever it stands: ten of them in front of the first link, one
// between two links, one or ten after the last. The file plays every link, its whole length, and
// is told by the stream its first link plays (ten such pages put an Opus file's first header
// past the bytes the format was once told by). A page of a stream no link began, in front of the
// first, is left out too.
TEST(OggLinks, AOnePageLinkOfAnotherStreamIsNoLinkWhereverItStands) {
    constexpr int kLinks = 3;
    std::vector<uint8_t> ten;
    for (uint32_t i = 0; i < 10; ++i) {
        const std::vector<uint8_t> page = test_sounds::OggPageBeginningStream(0x5000 + i, 'x');
        ten.insert(ten.end(), page.begin(), page.end());
    }
    const std::vector<uint8_t> one = test_sounds::OggPageBeginningStream(0x6000, 'y');
    const std::vector<uint8_t> stray = test_sounds::OggPageOfStream(0x7000, 'z', false);
    const struct {
        kit::OggCodec codec;
        kit::SoundFormat format;
    } kFormats[] = {{kit::OggCodec::kVorbis, kit::SoundFormat::kVorbis},
                    {kit::OggCodec::kOpus, kit::SoundFormat::kOpus}};
    for (size_t c = 0; c < std::size(kCodecs); ++c) {
        const Codec& codec = kCodecs[c];
        const std::vector<uint8_t> chain = codec.chain(kLinks, 960);
        const std::vector<size_t> starts = test_sounds::OggPageStarts(chain);
        const size_t second = SecondLinkPage(chain, starts);
        ASSERT_LT(second, starts.size());
        struct Where {
            const char* what;
            size_t at;
            const std::vector<uint8_t>& pages;
        };
        for (const Where& where :
             {Where{"ten in front", 0, ten}, Where{"one between", starts[second], one},
              Where{"one after the last", chain.size(), one},
              Where{"ten after the last", chain.size(), ten},
              Where{"a page of no link in front", 0, stray}}) {
            SCOPED_TRACE(std::string(codec.name) + ", " + where.what);
            std::vector<uint8_t> bytes = chain;
            bytes.insert(bytes.begin() + ptrdiff_t(where.at), where.pages.begin(),
                         where.pages.end());
            const kit::OggLinks links = kit::FindOggLinks(bytes.data(), bytes.size());
            ASSERT_EQ(links.links.size(), size_t(kLinks));
            for (const kit::OggLink& link : links.links) EXPECT_EQ(link.codec, kFormats[c].codec);
            EXPECT_EQ(kit::FirstOggLinkCodec(bytes.data(), bytes.size()), kFormats[c].codec);
            EXPECT_EQ(kit::DetectSoundFormat(bytes.data(), bytes.size()), kFormats[c].format);
            std::unique_ptr<kit::Decoder> decoder = kit::OpenDecoder(Share(bytes));
            ASSERT_TRUE(decoder);
            EXPECT_EQ(decoder->length(), kLinks * codec.chain_link_frames);
            EXPECT_EQ(FramesLeft(*decoder), kLinks * codec.chain_link_frames);
        }
    }
}

// A link of another stream that goes on past its first page (a file of another codec joined to
// the chain) refuses the file wherever it stands, as the libraries refused it; in front, the file
// is told by that link, which begins no Vorbis or Opus stream.
TEST(OggLinks, ALinkOfAnotherStreamWithPagesOfItsOwnRefusesTheFile) {
    std::vector<uint8_t> other = test_sounds::OggPageBeginningStream(0x6000, 'y');
    for (const char byte : {'a', 'b'}) {
        const std::vector<uint8_t> page =
            test_sounds::OggPageOfStream(0x6000, uint8_t(byte), false);
        other.insert(other.end(), page.begin(), page.end());
    }
    for (const Codec& codec : kCodecs) {
        const std::vector<uint8_t> chain = codec.chain(3, 960);
        const std::vector<size_t> starts = test_sounds::OggPageStarts(chain);
        const size_t second = SecondLinkPage(chain, starts);
        ASSERT_LT(second, starts.size());
        for (const size_t at : {size_t(0), starts[second], chain.size()}) {
            SCOPED_TRACE(std::string(codec.name) + ", at byte " + std::to_string(at));
            std::vector<uint8_t> bytes = chain;
            bytes.insert(bytes.begin() + ptrdiff_t(at), other.begin(), other.end());
            EXPECT_EQ(kit::FindOggLinks(bytes.data(), bytes.size()).links.size(), 4u);
            EXPECT_EQ(kit::FirstOggLinkCodec(bytes.data(), bytes.size()) == kit::OggCodec::kOther,
                      at == 0);
            EXPECT_FALSE(kit::OpenDecoder(Share(bytes)));
        }
    }
}

// Each link begins at its first page, the pages of other streams in its header group included,
// so that a byte of the file tells the link that holds it.
TEST(OggLinks, EachLinkBeginsAtItsFirstPage) {
    const std::vector<uint8_t> junk = test_sounds::OggPageBeginningStream(0x6000, 'y');
    for (const Codec& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        const std::vector<uint8_t> chain = codec.chain(3, 960);
        const std::vector<size_t> starts = test_sounds::OggPageStarts(chain);
        // The pages that begin a stream after one that did not.
        std::vector<size_t> firsts = {0};
        for (size_t page = 1; page < starts.size(); ++page) {
            if ((chain[starts[page] + 5] & 2) != 0 && (chain[starts[page - 1] + 5] & 2) == 0)
                firsts.push_back(starts[page]);
        }
        ASSERT_EQ(firsts.size(), 3u);
        // Bytes of no page in front of the file, a junk page in the second link's header group.
        std::vector<uint8_t> bytes(77, 'j');
        bytes.insert(bytes.end(), chain.begin(), chain.begin() + ptrdiff_t(firsts[1]));
        bytes.insert(bytes.end(), junk.begin(), junk.end());
        bytes.insert(bytes.end(), chain.begin() + ptrdiff_t(firsts[1]), chain.end());
        const kit::OggLinks links = kit::FindOggLinks(bytes.data(), bytes.size());
        ASSERT_EQ(links.links.size(), 3u);
        EXPECT_EQ(links.links[0].begin, 77u);
        EXPECT_EQ(links.links[1].begin, 77 + firsts[1]);
        EXPECT_EQ(links.links[2].begin, 77 + junk.size() + firsts[2]);
    }
}

// A page in the middle of the first link that fails its checksum (a byte of its body changed) is
// skipped, and the link after it is still found where it is: each link plays its tone, the second
// to its end. The files are oggenc's and opusenc's, joined with cat (data/sound/README.md).
TEST(OggLinks, APageThatFailsItsChecksumLosesThatPageAlone) {
    struct Case {
        const char* file;
        double first_hz, second_hz;
    };
    for (const Case& c :
         {Case{"pages_then_link.ogg", 440, 660}, Case{"pages_then_link.opus", 500, 600}}) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> bytes = ReadFixture(c.file);
        const std::vector<size_t> pages = test_sounds::OggPageStarts(bytes);
        const size_t second = SecondLinkPage(bytes, pages);
        ASSERT_GE(second, 6u);
        const size_t damaged = pages[second / 2 + 1];  // an audio page, neither first nor last
        bytes[damaged + 27 + bytes[damaged + 26] + 5] ^= 0x5A;
        kit::DecodedSound whole;
        ASSERT_TRUE(kit::DecodeWholeSound(Share(bytes), whole));
        std::vector<float> stereo;
        for (size_t i = 0; i < size_t(whole.frames()); ++i)
            stereo.insert(stereo.end(), {whole.samples[i * size_t(whole.channels)],
                                         whole.samples[i * size_t(whole.channels)]});
        const size_t rate = size_t(whole.rate);
        ASSERT_GT(whole.frames(), int64_t(rate) * 3);
        EXPECT_NEAR(test_sounds::FundamentalHz(stereo, whole.rate, rate / 10, rate / 2), c.first_hz,
                    c.first_hz * 0.02);
        const size_t end = size_t(whole.frames());
        EXPECT_NEAR(test_sounds::FundamentalHz(stereo, whole.rate, end - rate, end - rate / 10),
                    c.second_hz, c.second_hz * 0.02);
    }
}

// The reading of a link over pages that lie apart in the file: reads that cross from one span to
// the next, seeks from each end and from where it stands, and seeks outside the link refused. A
// suite of its own, so that a slip in the reader that sends the libraries' opens spinning fails
// here at once.
TEST(OggLinkReader, SeesALinksPagesAsOneFile) {
    std::vector<uint8_t> file = test_sounds::OggPageBeginningStream(7, 'x');
    const std::vector<uint8_t> plain = VorbisFile(Tone(4800));
    const std::vector<size_t> pages = test_sounds::OggPageStarts(plain);
    ASSERT_GE(pages.size(), 3u);
    // Its first page, a junk stream's, then the rest: two spans.
    file.insert(file.begin(), plain.begin(), plain.begin() + ptrdiff_t(pages[1]));
    file.insert(file.end(), plain.begin() + ptrdiff_t(pages[1]), plain.end());
    const kit::OggLinks links = kit::FindOggLinks(file.data(), file.size());
    ASSERT_EQ(links.links.size(), 1u);
    EXPECT_EQ(links.links[0].codec, kit::OggCodec::kVorbis);
    EXPECT_EQ(links.links[0].span_count, 2u);
    kit::OggLinkReader reader(file.data(), links, 0);
    ASSERT_EQ(reader.Size(), plain.size());
    std::vector<uint8_t> read(plain.size() + 10);
    const size_t across = pages[1] - 5;
    EXPECT_EQ(reader.Read(read.data(), across), across);
    EXPECT_EQ(reader.Read(read.data() + across, read.size()), plain.size() - across);
    read.resize(plain.size());
    EXPECT_EQ(read, plain);
    struct Seek {
        int64_t offset;
        int whence;
        bool taken;
        int64_t then;
    };
    const int64_t size = int64_t(plain.size());
    const Seek seeks[] = {
        {3, SEEK_SET, true, 3},          {int64_t(pages[1]), SEEK_CUR, true, int64_t(pages[1]) + 3},
        {-2, SEEK_END, true, size - 2},  {size + 1, SEEK_SET, false, size - 2},
        {-1, SEEK_SET, false, size - 2}, {0, SEEK_END, true, size},
        {-size, SEEK_CUR, true, 0},      {1, SEEK_END, false, 0},
    };
    for (const Seek& seek : seeks) {
        SCOPED_TRACE(seek.offset);
        EXPECT_EQ(reader.Seek(seek.offset, seek.whence), seek.taken);
        EXPECT_EQ(reader.Tell(), seek.then);
        uint8_t byte = 0;
        const size_t got = reader.Read(&byte, 1);
        if (seek.then < size) {
            EXPECT_EQ(got, 1u);
            EXPECT_EQ(byte, plain[size_t(seek.then)]);
            reader.Seek(-1, SEEK_CUR);
        } else {
            EXPECT_EQ(got, 0u);
        }
    }
}

}  // namespace

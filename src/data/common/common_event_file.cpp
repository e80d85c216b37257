#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/datafile/message_format.h"
#include "core/errors/message_box.h"
#include "core/stream/data_stream.h"
#include "data/common/common_event.h"
#include "data/events/event_data_file.h"
#include "messages/message_dictionary.h"

namespace {

constexpr uint8_t kEndsBare = 0x8E;
constexpr uint8_t kSettingsMark = 0x8F;
constexpr uint8_t kSelfNamesMark = 0x90;
constexpr uint8_t kExtraTextMark = 0x91;
constexpr uint8_t kReturnMark = 0x92;

constexpr int32_t kCodePageMagic = 0x030C386C;
constexpr int32_t kUtf8Magic = 0x030C386D;

// The smallest record: marker, id, trigger, condition variable and value, options, empty name,
// empty command list, extra-byte count, first marker.
constexpr size_t kSmallestRecordBytes = 1 + 4 + 1 + 4 + 4 + 2 + 4 + 4 + 4 + 1;

class DamagedRecord : public DataStreamError {
  public:
    DamagedRecord() : DataStreamError("damaged common-event record") {}
};

void ShowVersionMessage() {
    ShowMessageBox(LookupMessageText("読み込み失敗"),
                   LookupMessageText("コモンイベントファイルの読み込みに失敗しました。\r\nデー"
                                     "タのバージョンが違う可能性があります、最新ツールでロード"
                                     "してください。"),
                   MessageBoxButtons::Ok);
}

int32_t ReadCount(DataStream& stream, size_t smallest_item) {
    const int32_t count = stream.ReadInt32();
    if (count < 0) throw DamagedRecord();
    stream.RequireItems(count, smallest_item);
    return count;
}

template <typename List>
void GrowTo(List& list, int32_t count) {
    if (list.size() < size_t(count)) list.resize(size_t(count));
}

// Copies `count` bytes that the caller has checked to be there.
void ReadBytesInto(DataStream& stream, uint8_t* to, int32_t count) {
    if (count > 0) std::memcpy(to, stream.Bytes().data() + stream.position, size_t(count));
    stream.position += size_t(count);
}

// Steps over the bytes of `form` when the stream's next bytes are those; otherwise leaves the
// position alone and returns false. The editor stores its defaults in a few fixed forms
// (below), which most records of a game hold, and one comparison reads each whole.
bool SkipStoredForm(DataStream& stream, std::span<const uint8_t> form) {
    if (stream.Remaining() < form.size() ||
        std::memcmp(stream.Bytes().data() + stream.position, form.data(), form.size()) != 0) {
        return false;
    }
    stream.position += form.size();
    return true;
}

// An empty text as the editor stores it: a length of 1, then the closing NUL. Records of the
// editor's defaults hold runs of them (100 self-variable names, 11 setting texts). An empty
// text is empty in every encoding.
constexpr size_t kStoredEmptyTextBytes = 5;
constexpr size_t kLongestEmptyRun = 100;
constexpr auto kStoredEmptyTexts = [] {
    std::array<uint8_t, kLongestEmptyRun * kStoredEmptyTextBytes> bytes{};
    for (size_t i = 0; i < kLongestEmptyRun; ++i) bytes[i * kStoredEmptyTextBytes] = 1;
    return bytes;
}();

// Steps over `count` texts when each is stored as an empty text is above.
bool SkipStoredEmptyTexts(DataStream& stream, size_t count) {
    return count <= kLongestEmptyRun &&
           SkipStoredForm(stream,
                          std::span(kStoredEmptyTexts).first(count * kStoredEmptyTextBytes));
}

// The settings block of a new common event as the editor stores it (see CommonEventSettingLists):
// 11 empty texts, 10 zero bytes, 10 empty text lists, 10 empty integer lists, 5 zero integers.
constexpr auto kStoredDefaultSettingsBlock = [] {
    std::array<uint8_t,
               4 + 11 * kStoredEmptyTextBytes + 4 + 10 + 4 + 10 * 4 + 4 + 10 * 4 + 4 + 5 * 4>
        bytes{};
    size_t at = 0;
    const auto count = [&](uint8_t value, size_t item_bytes) {
        bytes[at] = value;
        at += 4;
        for (size_t i = 0; i < value; ++i) {
            // Of these items only an empty text starts with a byte other than 0: its length.
            if (item_bytes == kStoredEmptyTextBytes) bytes[at] = 1;
            at += item_bytes;
        }
    };
    count(11, kStoredEmptyTextBytes);
    count(10, 1);
    count(10, 4);
    count(10, 4);
    count(5, 4);
    return bytes;
}();

// Reads a text into `text`, whose room is reused.
void ReadTextInto(DataStream& stream, std::string& text) {
    if (SkipStoredEmptyTexts(stream, 1)) {
        text.clear();
        return;
    }
    std::string converted;
    const std::string_view read = stream.ReadTextView(converted);
    if (stream.text_is_utf8) {
        text.assign(read);
    } else {
        text = std::move(converted);
    }
}

// Reads runs of texts into lists without a string for each: UTF-8 texts are views of the
// file's bytes, code-page texts are converted as every text of the file is and gathered here.
class TextRun {
  public:
    // Makes `list` hold `count` texts read, then `empty_after` empty ones. A list that holds
    // as many texts, all empty, and would hold them again is left alone: the records of the
    // editor's defaults, most of a game's, then write nothing.
    void ReadInto(DataStream& stream, TextList& list, size_t count, size_t empty_after = 0);

  private:
    // The views of the texts read, and as many empty ones after them.
    std::span<const std::string_view> Read(DataStream& stream, size_t count, size_t empty_after);

    std::vector<std::string_view> views_;
    std::string characters_;
    std::vector<size_t> ends_;
};

void TextRun::ReadInto(DataStream& stream, TextList& list, size_t count, size_t empty_after) {
    const size_t total = count + empty_after;
    const bool holds_empty_texts = list.size() == total && list.AllTextsEmpty();
    if (SkipStoredEmptyTexts(stream, count)) {
        if (!holds_empty_texts) list = TextList(total);
        return;
    }
    const std::span<const std::string_view> texts = Read(stream, count, empty_after);
    if (holds_empty_texts &&
        std::all_of(texts.begin(), texts.end(), [](std::string_view t) { return t.empty(); })) {
        return;
    }
    list.Assign(texts);
}

std::span<const std::string_view> TextRun::Read(DataStream& stream, size_t count,
                                                size_t empty_after) {
    const size_t total = count + empty_after;
    if (views_.size() < total) views_.resize(total);
    const std::span<std::string_view> read(views_.data(), count);
    if (stream.text_is_utf8) {
        stream.ReadStoredTextViews(read);
    } else {
        // The views are taken once every text is in: `characters_` may move while it grows.
        characters_.clear();
        ends_.clear();
        std::string converted;
        for (size_t i = 0; i < count; ++i) {
            characters_ += stream.ReadTextView(converted);
            ends_.push_back(characters_.size());
        }
        size_t start = 0;
        for (size_t i = 0; i < count; ++i) {
            read[i] = std::string_view(characters_).substr(start, ends_[i] - start);
            start = ends_[i];
        }
    }
    std::fill(views_.begin() + ptrdiff_t(count), views_.begin() + ptrdiff_t(total),
              std::string_view());
    return {views_.data(), total};
}

// Reads `count` texts over the first ones of `texts`, which holds empty texts only (the
// settings block is reset before it is read) and keeps its longer length.
void ReadTextsOver(DataStream& stream, TextList& texts, int32_t count, TextRun& run) {
    const size_t read = size_t(count);
    const size_t kept = texts.size();
    run.ReadInto(stream, texts, read, kept > read ? kept - read : 0);
}

// Reads the settings block over `settings`, whose block holds the defaults (it was reset).
void ReadSettingsBlock(DataStream& stream, CommonEventSettings& settings, TextRun& texts) {
    if (SkipStoredForm(stream, kStoredDefaultSettingsBlock)) return;
    CommonEventSettingLists& lists = settings.EditableLists();
    int32_t count = ReadCount(stream, 4);
    ReadTextsOver(stream, lists.SettingTexts, count, texts);

    count = ReadCount(stream, 1);
    GrowTo(lists.SettingBytes, count);
    ReadBytesInto(stream, lists.SettingBytes.data(), count);

    count = ReadCount(stream, 4);
    GrowTo(lists.SettingTextLists, count);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t length = ReadCount(stream, 4);
        ReadTextsOver(stream, lists.SettingTextLists[i], length, texts);
    }

    count = ReadCount(stream, 4);
    GrowTo(lists.SettingIntLists, count);
    for (int32_t i = 0; i < count; ++i) {
        auto& list = lists.SettingIntLists[i];
        const int32_t length = ReadCount(stream, 4);
        GrowTo(list, length);
        stream.ReadInt32Run({list.data(), size_t(length)});
    }

    count = ReadCount(stream, 4);
    GrowTo(lists.SettingInts, count);
    stream.ReadInt32Run({lists.SettingInts.data(), size_t(count)});
}

// After a part of the record: the marker that ends the record after it, and the one that opens
// the next part. Returns true when the next part follows.
bool NextPartFollows(DataStream& stream, uint8_t ends, uint8_t opens) {
    const uint8_t marker = stream.ReadByte();
    if (marker == 0) throw DamagedRecord();
    if (marker == ends) return false;
    if (marker == opens) return true;
    ShowVersionMessage();
    return false;
}

constexpr int kSelfVariableNames = 100;

// Reads one record into `event` and `settings` (the event's settings, or those it will take),
// whose settings block has been reset. Settings the record leaves out keep what they held.
void ReadRecordInto(DataStream& stream, CommonEvent& event, CommonEventSettings& settings,
                    TextRun& texts) {
    if (stream.ReadByte() == 0) throw DamagedRecord();
    event.Id = stream.ReadInt32();
    event.Trigger = stream.ReadByte();
    event.ConditionVariable = stream.ReadInt32();
    event.ConditionValue = stream.ReadInt32();
    event.Options[0] = stream.ReadByte();
    event.Options[1] = stream.ReadByte();
    ReadTextInto(stream, event.Name);
    ReadEventCommandList(stream, event.Commands);
    const int32_t extra_count = ReadCount(stream, 1);
    GrowTo(settings.ExtraBytes, extra_count);
    ReadBytesInto(stream, settings.ExtraBytes.data(), extra_count);
    if (extra_count >= 1) ReadTextInto(stream, settings.Note);

    const uint8_t first = stream.ReadByte();
    if (first == 0) throw DamagedRecord();
    if (first == kEndsBare) return;
    if (first != kSettingsMark && first != kSelfNamesMark) ShowVersionMessage();
    ReadSettingsBlock(stream, settings, texts);

    if (!NextPartFollows(stream, kSettingsMark, kSelfNamesMark)) return;
    settings.ExtraValue = stream.ReadInt32();
    texts.ReadInto(stream, settings.EditableLists().SelfVariableNames, kSelfVariableNames);

    if (!NextPartFollows(stream, kSelfNamesMark, kExtraTextMark)) return;
    ReadTextInto(stream, settings.ExtraText);

    if (!NextPartFollows(stream, kExtraTextMark, kReturnMark)) return;
    ReadTextInto(stream, settings.ReturnText);
    event.ReturnVariable = stream.ReadInt32();
    if (stream.ReadByte() != kReturnMark) ShowVersionMessage();
}

// What reading many records reuses from one to the next.
struct RecordScratch {
    // The settings of an event that holds none of its own are read here, and kept only when
    // they differ from the defaults. They hold the defaults again before every record: either
    // what was read equals them, or the event took it and left a new event's defaults here.
    CommonEventSettings settings;
    TextRun texts;
};

void ReadRecord(DataStream& stream, CommonEvent& event, RecordScratch& scratch) {
    const bool own = event.HasOwnSettings();
    CommonEventSettings& settings = own ? event.EditableSettings() : scratch.settings;
    if (own) settings.ResetSettingsBlock();
    // A damaged record keeps what was read of it, as the event's own settings would. True when
    // the event took settings of its own.
    const auto keep = [&] {
        if (own) {
            settings.DropDefaultLists();
            event.DropDefaultSettings();
        } else if (!scratch.settings.IsDefault()) {
            scratch.settings.DropDefaultLists();
            std::swap(event.EditableSettings(), scratch.settings);
            return true;
        }
        return false;
    };
    try {
        ReadRecordInto(stream, event, settings, scratch.texts);
    } catch (...) {
        keep();
        throw;
    }
    // Nothing bounds the events that take settings of their own but the bytes of their records,
    // each larger than the smallest record the count was checked by.
    keep();
}

}  // namespace

namespace {

// Reads `count` records into the list from `first_index` on. The caller checked that the bytes
// left can hold `count` records, so room for them is made at once: growing the list record by
// record would move every record read so far again and again.
void ReadRecords(DataStream& stream, CommonEventList& list, int32_t first_index, int32_t count) {
    list.Events.reserve(size_t(first_index) + size_t(count));
    RecordScratch scratch;
    for (int32_t i = 0; i < count; ++i) {
        const size_t index = size_t(first_index) + size_t(i);
        if (list.Events.size() <= index) {
            list.Events.emplace_back();
            list.Events.back().Id = int32_t(index);
        }
        ReadRecord(stream, list.Events[index], scratch);
        list.Events[index].Id = int32_t(index);
    }
}

bool IsVersionByte(uint8_t value) {
    return value == 0x8F || value == 0x90 || value == 0xC9;
}
bool IsTrailerByte(uint8_t value) {
    return value == 0x8F || value == 0x90;
}

}  // namespace

DataLoadStatus LoadCommonEvents(CommonEventList& list, std::string_view data_folder,
                                std::string_view file_name) {
    const std::string path = std::string(data_folder) + std::string(file_name);
    auto file = ReadEventDataFileStart(path);
    if (!file) {
        ShowMessageBox(LookupMessageText("読み込みエラー"),
                       LookupMessageText("コモンイベントデータの読み込みに失敗しました"),
                       MessageBoxButtons::Ok);
        return DataLoadStatus::Failed;
    }
    const auto report_damage = [&] {
        ShowMessageBox(
            "Error",
            FormatMessageText(LookupMessageText("コモンイベントファイル \"%s\"が破損しています。"),
                              {path}),
            MessageBoxButtons::Ok);
        return DataLoadStatus::Failed;
    };
    // A second run over the whole file starts from the list as it was.
    const CommonEventList before = file->Whole() ? CommonEventList{} : list;
    bool again = false;
    return ParseDataFile(*file, [&] {
        if (std::exchange(again, true)) list = before;
        auto opened = OpenDataFileBody(file->bytes, kCommonEventFileLayout);
        if (!opened) return report_damage();
        DataStream stream = file->Stream();
        stream.position = opened->body_start;
        stream.text_is_utf8 = opened->utf8;
        try {
            if (!IsVersionByte(stream.ReadByte())) return DataLoadStatus::Failed;
            const int32_t count = ReadCount(stream, kSmallestRecordBytes);
            if (size_t(count) < list.Events.size()) ResizeCommonEventList(list, count);
            ReadRecords(stream, list, 0, count);
            if (!IsTrailerByte(stream.ReadByte())) return DataLoadStatus::Failed;
        } catch (const DataStreamError&) {
            return report_damage();
        }
        if (!VerifyDataFileBody(stream.Bytes(), kCommonEventFileLayout, *opened, stream.position,
                                path)) {
            return DataLoadStatus::Fatal;
        }
        return DataLoadStatus::Ok;
    });
}

int32_t LoadExtraCommonEvents(CommonEventList& list, std::string_view path, int32_t first_index) {
    const auto bytes = ReadEventDataFile(path);
    if (!bytes) return -1;
    return ReadExtraCommonEvents(list, *bytes, first_index);
}

int32_t ReadExtraCommonEvents(CommonEventList& list, std::span<const uint8_t> bytes,
                              int32_t first_index) {
    if (first_index < 0) return -1;
    DataStream stream = DataStream::Viewing(bytes);
    try {
        const int32_t magic = stream.ReadInt32();
        if (magic != kCodePageMagic && magic != kUtf8Magic) return -1;
        stream.text_is_utf8 = magic == kUtf8Magic;
        const int32_t count = ReadCount(stream, kSmallestRecordBytes);
        if (list.Events.size() < size_t(first_index)) ResizeCommonEventList(list, first_index);
        ReadRecords(stream, list, first_index, count);
        return count;
    } catch (const DataStreamError&) {
        return -1;
    }
}

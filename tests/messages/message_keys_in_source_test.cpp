// Every text the runtime's sources look up in the message dictionary must be one of its keys, or
// the player sees "<ERROR STRING>" where the message belongs. The keys are matched byte for byte,
// so a missing line break or a second value left off the key is enough to lose a message. This
// reads the sources and checks each text that can reach the dictionary:
// - every text in a call of a lookup function (ASCII keys such as "%d行]" included);
// - every text holding a non-ASCII byte (named constants that are looked up elsewhere), except
//   the few listed below that are never looked up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "messages/message_table.h"

namespace {

// The name of the function whose call a text stands in, and where it stands.
struct SourceText {
    std::string text;
    std::string called;  // the identifier before the '(' that opens the call, if the text is
                         // its first argument
    std::string where;
};

// The functions that hand their first argument to the dictionary.
const std::set<std::string> kLookupFunctions = {
    "LookupMessageText", "LookupMessageTextW", "LookupMessageView", "Msg", "LookupMessage",
};

// Texts that are not dictionary keys, and why.
const std::set<std::string> kNotLookedUp = {
    // Font face names, matched against the faces a game names.
    "ＭＳ ゴシック",
    "ＭＳ Ｐゴシック",
    "メイリオ",
    "游ゴシック",
    "ＭＳ 明朝",
    "ＭＳ Ｐ明朝",
    "游明朝",
    "微軟正黑體",
    "新細明體",
    "黑体",
    "楷体",
    "宋体",
    "中易宋体",
    // The debug window's own caption and labels, which stay in Japanese in every language.
    " F3:デバッグウィンドウ切換",
    "ログ保存",
    "デバッグウィンドウ",
    // Pieces of keys put together at run time: the program's file name or a command's name goes
    // between them, or a number after them.
    "基本情報データ %s が見つかりません。\r\n\r\n以下のどちらかの理由が考えられます。\r\n\r\n"
    "・ファイルが存在しない。\r\n・暗号化ファイルと",
    "のバージョンが異なる。",
    "編集されたゲームデータのバージョンより",
    "のバージョンの方が\r\n古いため、クラッシュする可能性があります。\r\nその場合は新しい",
    "を使用してください。\r\n\r\nゲームデータのバージョン:%s\r\n",
    "のバージョン:%s",
    "エラー：",
    "の「]」が見つかりません",
    "ボタン",
    // Texts shown as they stand, in Japanese in every language.
    "[ダウンロード] ファイルがダウンロードできませんでした。以下のファイルが読み取り専用になって"
    "いないかご確認下さい。",
    "新しい実行ファイルで生成されたセーブデータをロードしようとしました。\n読み込めないためセーブ"
    "ファイル名を変更します。",
    "同時に開けるファイルの数が限界を超えました\n",
};

bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Reads the string literals of one C++ source, adjacent ones joined as the compiler joins them.
// Raw strings and character literals are skipped; a quote between digits is a digit separator.
class LiteralReader {
  public:
    LiteralReader(std::string source, std::string path)
        : src_(std::move(source)), path_(std::move(path)) {}

    std::vector<SourceText> Read() {
        while (i_ < src_.size()) {
            if (Starts("//")) {
                SkipTo("\n", 0);
            } else if (Starts("/*")) {
                SkipTo("*/", 2);
            } else if (src_[i_] == '"' && !PrefixedRaw()) {
                ReadLiteral();
                continue;
            } else if (src_[i_] == '"') {
                SkipRaw();
            } else if (src_[i_] == '\'' && !(i_ > 0 && std::isxdigit(Before(1)) &&
                                             i_ + 1 < src_.size() && std::isxdigit(At(1)))) {
                SkipCharLiteral();
            } else {
                if (src_[i_] == '\n') ++line_;
                if (!std::isspace(static_cast<unsigned char>(src_[i_]))) EndText();
                ++i_;
            }
        }
        EndText();
        return texts_;
    }

  private:
    unsigned char At(size_t k) const { return static_cast<unsigned char>(src_[i_ + k]); }
    unsigned char Before(size_t k) const { return static_cast<unsigned char>(src_[i_ - k]); }
    bool Starts(std::string_view s) const { return src_.compare(i_, s.size(), s) == 0; }
    void SkipTo(std::string_view end, size_t extra) {
        const size_t at = src_.find(end, i_);
        const size_t stop = at == std::string::npos ? src_.size() : at + extra;
        line_ += static_cast<int>(std::count(src_.begin() + i_, src_.begin() + stop, '\n'));
        i_ = stop;
    }
    bool PrefixedRaw() const { return i_ > 0 && src_[i_ - 1] == 'R'; }
    void SkipRaw() {
        const size_t open = src_.find('(', i_);
        const std::string close = ")" + src_.substr(i_ + 1, open - i_ - 1) + "\"";
        i_ = open;
        SkipTo(close, close.size());
    }
    void SkipCharLiteral() {
        ++i_;
        while (i_ < src_.size() && src_[i_] != '\'') i_ += src_[i_] == '\\' ? 2 : 1;
        ++i_;
    }
    // The identifier before the '(' that comes before position `at`, if only blanks lie between.
    std::string CalledBefore(size_t at) const {
        size_t k = at;
        while (k > 0 && std::isspace(static_cast<unsigned char>(src_[k - 1]))) --k;
        if (k == 0 || src_[k - 1] != '(') return {};
        --k;
        size_t end = k;
        while (k > 0 && IsIdentifierChar(src_[k - 1])) --k;
        return src_.substr(k, end - k);
    }
    void ReadLiteral() {
        // A prefix (u8, u, U, L) belongs to the literal, not to the call before it.
        size_t start = i_;
        while (start > 0 && IsIdentifierChar(src_[start - 1]) &&
               std::string_view("u8UL").find(src_[start - 1]) != std::string_view::npos)
            --start;
        if (!open_) {
            current_ = {std::string(), CalledBefore(start), path_ + ":" + std::to_string(line_)};
            open_ = true;
        }
        ++i_;
        while (i_ < src_.size() && src_[i_] != '"') {
            if (src_[i_] != '\\') {
                current_.text += src_[i_++];
                continue;
            }
            const char e = src_[i_ + 1];
            const std::string_view plain = "nrt\\\"'?0";
            const std::string_view value("\n\r\t\\\"'?\0", 8);
            const size_t k = plain.find(e);
            current_.text +=
                k == std::string_view::npos ? std::string{'\\', e} : std::string(1, value[k]);
            i_ += 2;
        }
        ++i_;
    }
    void EndText() {
        if (open_) texts_.push_back(current_);
        open_ = false;
    }

    std::string src_;
    std::string path_;
    size_t i_ = 0;
    int line_ = 1;
    bool open_ = false;
    SourceText current_;
    std::vector<SourceText> texts_;
};

std::vector<SourceText> TextsOfSources() {
    std::vector<SourceText> all;
    const std::filesystem::path root = std::filesystem::path(PELTA_SOURCE_DIR) / "src";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        if (entry.path().filename() == "message_table.cpp") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream body;
        body << in.rdbuf();
        const std::string where = std::filesystem::relative(entry.path(), root).string();
        for (SourceText& t : LiteralReader(body.str(), where).Read()) all.push_back(std::move(t));
    }
    return all;
}

bool HasNonAscii(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

TEST(MessageKeysInSourceTest, EveryTextLookedUpIsAKey) {
    std::set<std::string_view> keys;
    for (const MessagePair& row : MessageTable()) keys.insert(row.japanese);

    const std::vector<SourceText> texts = TextsOfSources();
    ASSERT_GT(texts.size(), 500u) << "the sources were not found under " << PELTA_SOURCE_DIR;
    int looked_up = 0;
    for (const SourceText& t : texts) {
        const bool in_call = kLookupFunctions.count(t.called) != 0;
        looked_up += in_call;
        if (kNotLookedUp.count(t.text) != 0 || !(in_call || HasNonAscii(t.text))) continue;
        EXPECT_TRUE(keys.count(t.text) != 0)
            << t.where << ": \"" << t.text << "\" is looked up but is not a key";
    }
    EXPECT_GT(looked_up, 200) << "the lookup calls were not recognised";
}

// The reader itself: joined literals, escapes, a call's name, and what is not a literal.
TEST(MessageKeysInSourceTest, ReaderFindsTextsAsTheCompilerSeesThem) {
    const std::string source =
        "int n = 1'000; char c = '\"';\n"
        "// \"not a text\"\n"
        "auto a = Msg(\"one\\n\"\n  \"two\");\n"
        "auto b = R\"x(raw \"text\")x\";\n"
        "Show(LookupMessageText(u8\"three\"), \"four\");\n";
    const std::vector<SourceText> texts = LiteralReader(source, "f").Read();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "one\ntwo");
    EXPECT_EQ(texts[0].called, "Msg");
    EXPECT_EQ(texts[0].where, "f:3");
    EXPECT_EQ(texts[1].text, "three");
    EXPECT_EQ(texts[1].called, "LookupMessageText");
    EXPECT_EQ(texts[2].text, "four");
    EXPECT_EQ(texts[2].called, "");
}

}  // namespace

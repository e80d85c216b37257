/*
 * Answers Japanese-keyed message lookups from a dictionary built once per process on first use.
 * Building it fills a hash index from each key to its table row, plus UTF-16 copies of both texts
 * of each row, and after that it is only read. Each lookup reads the current message language,
 * turns the key into a row through RowFor, and returns the Japanese or English column of that row.
 * It returns the error text when the language is neither 0 nor 1 or the key is absent. The
 * UTF-16-key overloads convert the key to UTF-8 and take the UTF-8 path.
 */
#include "messages/message_dictionary.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kit/system/code_page.h"
#include "messages/message_table.h"

namespace {

// Built once, then only read: lookups from several threads need no lock.
class Dictionary {
  public:
    Dictionary() {
        std::span<const MessagePair> table = MessageTable();
        index_.reserve(table.size() * 2);
        wide_.reserve(table.size());
        for (uint32_t row = 0; row < table.size(); ++row) {
            // The first row of a key wins; the table holds each key once.
            index_.emplace(table[row].japanese, row);
            // wide_ runs parallel to the table: entry r holds row r's Japanese and English as
            // UTF-16, so WideText can return a reference that lives as long as the dictionary.
            wide_.push_back(
                {kit::Utf8ToUtf16(table[row].japanese), kit::Utf8ToUtf16(table[row].english)});
        }
    }

    // The row of `key`, or -1.
    int Find(std::string_view key) const {
        auto found = index_.find(key);
        return found == index_.end() ? -1 : static_cast<int>(found->second);
    }

    std::string_view Text(int row, int language) const {
        // Text reads the table itself rather than a copy, so the returned view lives as long as
        // the table's text does.
        const MessagePair& pair = MessageTable()[static_cast<size_t>(row)];
        return language == 0 ? pair.japanese : pair.english;
    }

    const std::u16string& WideText(int row, int language) const {
        const auto& pair = wide_[static_cast<size_t>(row)];
        return language == 0 ? pair[0] : pair[1];
    }

  private:
    // The keys are views into the table's own text, not copies, so the table's strings must
    // outlive the index.
    std::unordered_map<std::string_view, uint32_t> index_;
    std::vector<std::array<std::u16string, 2>> wide_;
};

const Dictionary& TheDictionary() {
    // A function-local static is built on the first call, and the language guarantees a single
    // initialisation even when several threads make that first call together.
    static const Dictionary dictionary;
    return dictionary;
}

// The row to answer with, or -1 when the answer is the error text.
int RowFor(std::string_view key, int language) {
    // The language is checked before the key: with language 2 every key, even a known one, gives
    // -1 and so the error text.
    if (language != 0 && language != 1) return -1;
    return TheDictionary().Find(key);
}

}  // namespace

std::string_view LookupMessageView(std::string_view japanese) {
    int language = MessageLanguage();
    int row = RowFor(japanese, language);
    return row < 0 ? MessageErrorText : TheDictionary().Text(row, language);
}

std::string LookupMessageText(std::string_view japanese) {
    return std::string(LookupMessageView(japanese));
}

std::u16string LookupMessageTextW(std::string_view japanese) {
    int language = MessageLanguage();
    int row = RowFor(japanese, language);
    // This literal has the same text as MessageErrorText, spelled out here as a UTF-16 string.
    if (row < 0) return u"<ERROR STRING>";
    return TheDictionary().WideText(row, language);
}

std::string LookupMessageText(std::u16string_view japanese) {
    return LookupMessageText(kit::Utf16ToUtf8(japanese));
}

std::u16string LookupMessageTextW(std::u16string_view japanese) {
    return LookupMessageTextW(kit::Utf16ToUtf8(japanese));
}

/*
 * Holds the message language and the code-page index as process-wide atomics, a table of locale
 * names indexed by code-page index, and rules that compute what the two settings become. The rules
 * cover start-up, a read of the game settings, a reinitialisation, a write of the system value and
 * the loading of a save. Only the setters and ApplyGameLanguageSettings store into the atomics.
 * Every other rule just returns a value for its caller to store.
 */
#include "messages/message_language.h"

#include <atomic>
#include <charconv>

namespace {

// Written by the main thread, read by the download worker as well.
std::atomic<int> message_language{1};
std::atomic<int> code_page_index{1};

}  // namespace

// Entries 0 and 1 name the same locale. The last three are empty, so CodePageOfIndex gives 0 for
// them.
const std::array<std::string_view, 10> LanguageTables = {
    "jpn_jpn.932",
    "jpn_jpn.932",
    "KOR_KOR.949",
    "cht_hkg.950",
    "chs_chn.936",
    "ENU_USA.1252",
    "DEU_DEU.1252",
    "",
    "",
    "",
};

int MessageLanguage() {
    // Relaxed order is enough because each value is read on its own and no other data is published
    // along with it.
    return message_language.load(std::memory_order_relaxed);
}
void SetMessageLanguage(int language) {
    message_language.store(language, std::memory_order_relaxed);
}

int CodePageIndex() {
    return code_page_index.load(std::memory_order_relaxed);
}
void SetCodePageIndex(int index) {
    // Values below 1 are raised to 1: both 0 and -3 are stored as 1.
    code_page_index.store(index < 1 ? 1 : index, std::memory_order_relaxed);
}

std::string_view LocaleNameOfIndex(int index) {
    if (index < 0 || index >= static_cast<int>(LanguageTables.size())) return {};
    return LanguageTables[static_cast<size_t>(index)];
}

int CodePageOfIndex(int index) {
    std::string_view name = LocaleNameOfIndex(index);
    // For index 2, "KOR_KOR.949" gives 949. An empty entry or an index outside the table has no
    // dot and gives 0.
    size_t dot = name.find('.');
    if (dot == std::string_view::npos) return 0;
    int code_page = 0;
    // If from_chars finds no digits it leaves code_page unchanged, so the result stays 0.
    std::from_chars(name.data() + dot + 1, name.data() + name.size(), code_page);
    return code_page;
}

int LanguageForSystem(std::string_view system_language_name) {
    return system_language_name == "Japanese" ? 0 : 1;
}

GameLanguageChoice LanguageFromGameSettings(int code_page_setting, int message_language_setting) {
    // A code-page setting of 0 gives index 1 with the language setting kept. A setting of 1 keeps
    // the language too. A setting of 3 gives index 3 with English forced.
    if (code_page_setting < 1) return {1, message_language_setting};
    return {code_page_setting, code_page_setting >= 2 ? 1 : message_language_setting};
}

void ApplyGameLanguageSettings(int code_page_setting, int message_language_setting) {
    GameLanguageChoice choice =
        LanguageFromGameSettings(code_page_setting, message_language_setting);
    SetCodePageIndex(choice.code_page_index);
    SetMessageLanguage(choice.message_language);
}

int LanguageAfterReinitialisation(int message_language, std::string_view system_language_name) {
    // An empty system name means the language is unknown, so the language passed in is kept.
    if (!system_language_name.empty() && system_language_name != "Japanese") return 1;
    return message_language;
}

LanguageOverrideChoice LanguageForSystemValue(int value, int message_language_setting) {
    // With -1 the override is cleared and the game settings' language is used. Otherwise 5 gives
    // {1, 1} and -7 gives {0, 0}.
    if (value == -1) return {-1, message_language_setting};
    int language = value <= 0 ? 0 : 1;
    return {language, language};
}

int LanguageAfterLoad(int stored_override, int message_language) {
    if (stored_override == -1) return message_language;
    // A stored override of -1 keeps the current language, and any other value is reduced to 0 or 1
    // as in LanguageForSystemValue.
    return stored_override <= 0 ? 0 : 1;
}

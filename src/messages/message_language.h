#pragma once

// The message language and the game's code page: the two settings every runtime message and
// every conversion of game text depend on, and the rules by which they are chosen.

#include <array>
#include <string_view>

// 0 Japanese, 1 English (1 at start). Any other value makes every lookup fail.
int MessageLanguage();
void SetMessageLanguage(int language);

// The game's code-page index (1 at start; values below 1 count as 1).
int CodePageIndex();
void SetCodePageIndex(int index);

// Locale names indexed by CodePageIndex; the number after the "." is the code page.
extern const std::array<std::string_view, 10> LanguageTables;

// The locale name at `index`; indexes outside the table give the empty name (the system's
// default code page).
std::string_view LocaleNameOfIndex(int index);
// The code page the entry at `index` selects; 0 means the system's default code page.
int CodePageOfIndex(int index);

// The language a start-up chooses from the system's English language name: Japanese only when
// the name is exactly "Japanese".
int LanguageForSystem(std::string_view system_language_name);

// What one read of the game settings makes of the code-page index and the message language.
struct GameLanguageChoice {
    int code_page_index;
    int message_language;
};
GameLanguageChoice LanguageFromGameSettings(int code_page_setting, int message_language_setting);
// Applies LanguageFromGameSettings to CodePageIndex and MessageLanguage.
void ApplyGameLanguageSettings(int code_page_setting, int message_language_setting);

// The language after a (re-)initialisation: English whenever the system's language is known and
// is not Japanese, else `message_language` unchanged.
int LanguageAfterReinitialisation(int message_language, std::string_view system_language_name);

// Writing the message language as a system value: -1 returns to the game settings' own byte,
// anything else picks Japanese (<= 0) or English (>= 1) and is remembered as the override.
struct LanguageOverrideChoice {
    int language_override;  // -1 follow the game settings, 0 Japanese, 1 English
    int message_language;
};
LanguageOverrideChoice LanguageForSystemValue(int value, int message_language_setting);

// The language after a saved game with the stored override `stored_override` is loaded.
int LanguageAfterLoad(int stored_override, int message_language);

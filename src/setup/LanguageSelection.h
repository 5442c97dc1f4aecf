// Choosing and activating the language of a setup run.
#pragma once
#include <cstdint>
#include <string>

namespace orvo {

// Makes language entry `index` active: its messages (both tables), the
// message-box captions, the application title, the built-in type names, its
// license and information texts; tells the loader in loader mode.
void ActivateLanguage(int index);

// The language at start: "/Lang=", else detection by the header's method,
// else entry 0. Returns whether the language dialog should be shown.
bool SelectLanguage();

// The user's language identifier by the header's detection method (0: none).
uint16_t DetectLanguageID(unsigned method);

// The first entry whose LanguageID equals `id`, else the first with the same
// primary language (low 10 bits); -1 for none or for id 0.
int FindLanguageEntryByID(uint16_t id);
// The first entry whose Name equals `name` (any case); -1 for none.
int FindLanguageEntryByName(const std::string& name);

// The language dialog over the package's languages; activates the chosen one.
// False when the user cancels.
bool ShowLanguageDialog();

}  // namespace orvo

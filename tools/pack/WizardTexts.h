// The license and information texts of a package, read from files. The wizard
// shows a text that begins with "{\rtf" as rich text and any other as plain
// text, and the package's texts are UTF-8, so a file becomes:
//   - RTF: its bytes as they are (a UTF-8 byte order mark dropped);
//   - plain text: UTF-8 (UTF-8 with or without a byte order mark, or UTF-16
//     with one), its line breaks CR LF as the Windows edit controls need.
#pragma once
#include <string>

namespace orvo::pack {

// The text as stored in the setup data; `where` ("demo.json: Header.LicenseFile")
// leads the message of every error: unreadable, empty, not RTF or UTF-8 text.
std::string ReadWizardText(const std::string& path, const std::string& where);
// The same for bytes already read.
std::string WizardText(const std::string& bytes, bool rtfName, const std::string& where);

}  // namespace orvo::pack

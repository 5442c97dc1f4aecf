// The list of files to register at the next logon: a text file beside the
// registration copy of the engine, same name with ".lst". Lines end in CR LF;
// the first is a header, then one line per file in the order the installation
// queued them: "[s]" + full name for a COM server, "[t]" + full name for a
// type library.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace orvo {

constexpr char kRegisterFilesListHeader[] = "* List of files to be registered on the next reboot. DO NOT EDIT! *";

struct TRegisterFilesListLine {
  char Action = 0;  // 's' server, 't' type library; other letters are read but mean nothing
  std::string FileName;
};

// A line counts when it is longer than 3 characters, begins with "[" and has
// "]" third; everything else (the header included) gives nothing.
std::optional<TRegisterFilesListLine> ParseRegisterFilesListLine(std::string_view line);

// "[t]" or "[s]" followed by the file name, without the line end.
std::string FormatRegisterFilesListLine(bool isTypeLib, std::string_view fileName);

}  // namespace orvo

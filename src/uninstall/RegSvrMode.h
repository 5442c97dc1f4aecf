// Registration at logon: the "OrRS" copy of the engine, started once from the
// RunOnce key with "/REG", registers the files of its ".lst" list (queued by an
// installation whose files were only in place after a restart), deletes the
// list and removes itself. It shows nothing.
#pragma once
#include <string>
#include <vector>

namespace orvo {

constexpr char kRegSvrMutexName[] = "Orvo-Setup-RegSvr-Mutex";

// `selfFileName` is the copy's own full path, `params` the command-line
// parameters after the program name. Without "/REG" first it does nothing.
void RunRegSvrMode(const std::string& selfFileName, const std::vector<std::string>& params);

// Registers every valid line of the list file; a failing line is skipped.
void RegisterFilesFromList(const std::string& listFileName);

// Moves the running copy out of the way and has it deleted at the next restart,
// first deleting "ovRS-???.tmp" leftovers of earlier runs in its folder. Never raises.
void RemoveRegSvrCopy(const std::string& selfFileName, bool isNT);

}  // namespace orvo

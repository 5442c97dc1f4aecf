// orvo-pack's sub-commands. Each command lives in its own file and registers
// itself with a static TPackCommandRegistration, so commands are added without
// touching the dispatcher.
#pragma once
#include <string>
#include <vector>

namespace orvo::pack {

// Exit codes of every command.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // the message went to stderr
constexpr int kExitUsage = 2;

struct TPackCommand {
  const char* name;
  const char* summary;  // one line for "orvo-pack --help"
  const char* usage;    // printed by "orvo-pack NAME --help" and on usage errors
  int (*run)(const std::vector<std::string>& args);  // args after the command name
};

const std::vector<TPackCommand>& PackCommands();

struct TPackCommandRegistration {
  explicit TPackCommandRegistration(const TPackCommand& command);
};

}  // namespace orvo::pack

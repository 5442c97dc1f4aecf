// orvo-pack: builds, inspects, verifies and extracts packages; compiles scripts.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "PackCommand.h"

namespace orvo::pack {
namespace {
// A function-local static is built on first use, so registration objects in other source files can
// add to it during static initialization, whatever order they run in.
std::vector<TPackCommand>& Registry() {
  static std::vector<TPackCommand> commands;
  return commands;
}
void PrintHelp(FILE* f) {
  std::fprintf(f,
               "usage: orvo-pack COMMAND [ARGS...]\n"
               "       orvo-pack COMMAND --help   (or -h) the command's arguments and options\n"
               "       orvo-pack --help           (or -h) this text\n\n"
               "commands:\n");
  for (const auto& c : Registry()) {
    // The usage text's first line is the command's synopsis with every option.
    std::string synopsis = c.usage;
    // Without a line break find returns npos, and substr then keeps the whole text.
    synopsis = synopsis.substr(0, synopsis.find('\n'));
    // Searching backwards from position 0 makes this a prefix test; 7 is the length of "usage: ".
    if (synopsis.rfind("usage: ", 0) == 0) synopsis.erase(0, 7);
    std::fprintf(f, "  %-10s %s\n  %-10s   %s\n", c.name, c.summary, "", synopsis.c_str());
  }
  std::fprintf(f, "\nexit codes: 0 success, 1 failure (the message on stderr), 2 usage error\n");
}
}  // namespace

const std::vector<TPackCommand>& PackCommands() { return Registry(); }

// Commands appear in the help in the order these constructors run, which C++ does not fix across
// source files.
TPackCommandRegistration::TPackCommandRegistration(const TPackCommand& command) {
  Registry().push_back(command);
}

}  // namespace orvo::pack

int main(int argc, char** argv) {
  using namespace orvo::pack;
  if (argc < 2) { PrintHelp(stderr); return kExitUsage; }
  if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) { PrintHelp(stdout); return kExitOk; }
  for (const auto& c : PackCommands()) {
    if (std::strcmp(c.name, argv[1]) != 0) continue;
    // The command receives neither the program name nor its own name; with nothing after it the
    // vector is empty.
    std::vector<std::string> args(argv + 2, argv + argc);
    // Help is recognized here only as the first argument; in a later position it goes to the
    // command itself.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) { std::printf("%s\n", c.usage); return kExitOk; }
    try {
      // The command's return value becomes the exit code, and a standard exception becomes a
      // failure with its message on stderr.
      return c.run(args);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "orvo-pack %s: %s\n", c.name, e.what());
      return kExitFailure;
    }
  }
  std::fprintf(stderr, "orvo-pack: unknown command \"%s\"\n", argv[1]);
  PrintHelp(stderr);
  return kExitUsage;
}

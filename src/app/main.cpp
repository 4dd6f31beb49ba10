// Cargo Haul: parse the command line and hand over to the app.
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto cl = app::CommandLine::parse(args, error);
  if (!cl) {
    std::fprintf(stderr, "cargohaul: %s\n%s", error.c_str(), app::CommandLine::usage());
    return 2;
  }
  if (cl->help) {
    std::fputs(app::CommandLine::usage(), stdout);
    return 0;
  }
  return app::run(*cl);
}

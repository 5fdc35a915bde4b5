// make_nodelist FILE [options]: writes a nodelist of the tests' own making
// (tests/nodelist_maker.h) for the host and DOSBox tests.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/nodelist_maker.h"

namespace {

// Returns 2 so that main can end with it directly; a file that could not be written ends with 1
// instead.
int usage() {
  std::fprintf(stderr,
               "usage: make_nodelist FILE [--network NAME] [--year YEAR] [--day DAY]"
               " [--systems N] [--lf-only] [--no-end-mark] [--cut-to BYTES]"
               " [--change-at BODY_OFFSET]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // An option standing where FILE belongs is refused here, before a file of that name could be
  // created.
  if (argc < 2 || argv[1][0] == '-') return usage();
  const char* const file = argv[1];
  nodelist_recipe recipe;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    // The two flags are matched before this is tested, so they may stand last; the options after
    // the test read argv[++i], which also steps the loop past their value.
    const bool has_value = i + 1 < argc;
    if (option == "--lf-only") {
      recipe.lf_only = true;
    } else if (option == "--no-end-mark") {
      recipe.end_mark = false;
    } else if (!has_value) {
      return usage();
    } else if (option == "--network") {
      recipe.network = argv[++i];
    } else if (option == "--year") {
      recipe.year = std::atoi(argv[++i]);
    } else if (option == "--day") {
      recipe.day = std::atoi(argv[++i]);
    } else if (option == "--systems") {
      recipe.systems = std::atoi(argv[++i]);
    } else if (option == "--cut-to") {
      recipe.cut_to = std::strtoul(argv[++i], nullptr, 10);
    } else if (option == "--change-at") {
      recipe.change_at = std::strtoul(argv[++i], nullptr, 10);
    } else {
      return usage();
    }
  }
  // Binary mode keeps the line ends as made, also where text mode would turn LF into CR LF.
  std::ofstream out(file, std::ios::binary);
  out << make_nodelist(recipe);
  out.close();
  // Tested only after close has flushed the buffer: a failed open, write or close all leave the
  // stream in a failed state.
  if (!out) {
    std::fprintf(stderr, "make_nodelist: cannot write %s\n", file);
    return 1;
  }
  return 0;
}

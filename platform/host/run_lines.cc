#include "platform/host/run_lines.h"

namespace host {

std::string deletion_line(const options& mode, const std::string& name) {
  if (mode.dry_run) return "would delete " + name + "\n";
  return mode.verbose ? "deleted " + name + "\n" : "";
}

std::string keeping_line(const options& mode, const std::string& name) {
  if (mode.dry_run) return "would keep " + name + "\n";
  return mode.verbose ? "kept " + name + "\n" : "";
}

std::string failure_line(const platform::failure_words& words) {
  if (words.reason == nullptr) return "";
  std::string line = "tarnsweep: cannot ";
  if (words.action != nullptr) line += words.action;
  if (words.name != nullptr) line += std::string(" ") + words.name;
  return line + ": " + words.reason + "\n";
}

std::string too_far_apart_line(const std::string& older, const std::string& newer,
                               uint16_t distance) {
  return "tarnsweep: " + older + " and " + newer + " lie " + std::to_string(distance) +
         " days apart: nothing deleted\n";
}

}  // namespace host

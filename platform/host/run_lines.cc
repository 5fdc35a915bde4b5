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
  if (words.action == nullptr) return std::string("tarnsweep: ") + words.reason + "\n";
  std::string line = std::string("tarnsweep: cannot ") + words.action;
  if (words.name != nullptr) line += std::string(" ") + words.name;
  return line + ": " + words.reason + "\n";
}

namespace {

std::string span(const std::string& first, const std::string& last) {
  return first == last ? first : first + " to " + last;
}

}  // namespace

std::string too_far_apart_reason(const platform::unclear_groups& g) {
  const std::string days = g.fewest_days == g.most_days ? std::to_string(g.fewest_days)
                                                        : std::to_string(g.fewest_days) + " to " +
                                                              std::to_string(g.most_days);
  return span(g.older_first, g.older_last) + " and " + span(g.newer_first, g.newer_last) + " lie " +
         days + " days apart: nothing deleted";
}

}  // namespace host

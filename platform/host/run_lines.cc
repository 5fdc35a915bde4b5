/*
 * Builds the texts and writes nothing itself. The lines for standard output depend on the mode,
 * and an empty string means there is nothing to show. The reasons carry no line feed: they become
 * the reason of a failure_words, and failure_line puts the program's name before it and the line
 * feed after it.
 */
#include "platform/host/run_lines.h"

#include <cstdio>

namespace host {

std::string deletion_line(const options& mode, const std::string& name) {
  // Tested before verbose, here and in the two functions below: with both set, the line must not
  // claim a deletion that was not made.
  if (mode.dry_run) return "would delete " + name + "\n";
  return mode.verbose ? "deleted " + name + "\n" : "";
}

std::string keeping_line(const options& mode, const std::string& name) {
  if (mode.dry_run) return "would keep " + name + "\n";
  return mode.verbose ? "kept " + name + "\n" : "";
}

std::string passing_line(const options& mode, const std::string& name, bool damaged) {
  const std::string why = damaged ? ": damaged\n" : ": no nodelist\n";
  if (mode.dry_run) return "would pass over " + name + why;
  return mode.verbose ? "passed over " + name + why : "";
}

std::string passed_over_note(const std::string& name, bool damaged, uint16_t header_crc,
                             uint16_t body_crc) {
  if (!damaged) return name + " is no nodelist (its first line is no nodelist header)";
  char bytes[8];
  // Five digits and the terminator fit in the eight bytes, since a 16-bit value ends at 65535. A
  // body CRC of 9482 shows as 09482; the header's CRC below gets no padding.
  std::snprintf(bytes, sizeof bytes, "%05u", static_cast<unsigned>(body_crc));
  return name + " is damaged (its header gives CRC " + std::to_string(header_crc) + ", its bytes " +
         bytes + ")";
}

std::string passed_over_reason(const std::string& notes, int count, const std::string& kept) {
  // The notes are one joined text, so the count must come with them to choose the wording.
  const std::string left = count == 1 ? "left it" : "left them";
  if (kept.empty()) return notes + ": " + left + "; no copy is whole, so nothing was deleted";
  return notes + ": " + left + " and kept " + kept;
}

std::string orders_disagree_reason(const std::string& by_headers, const std::string& by_names) {
  return by_headers + " by the headers, " + by_names +
         " by the names: the headers and the names disagree on the newest copy: nothing was "
         "deleted; delete by hand the one you do not want";
}

std::string failure_line(const platform::failure_words& words) {
  if (words.reason == nullptr) return "";
  // Without an action the name is dropped too, even where one is given.
  if (words.action == nullptr) return std::string("tarnsweep: ") + words.reason + "\n";
  std::string line = std::string("tarnsweep: cannot ") + words.action;
  if (words.name != nullptr) line += std::string(" ") + words.name;
  return line + ": " + words.reason + "\n";
}

namespace {

// A group of one copy has the same name at both ends and is shown once.
std::string span(const std::string& first, const std::string& last) {
  return first == last ? first : first + " to " + last;
}

}  // namespace

std::string too_far_apart_reason(const platform::unclear_groups& g) {
  // Equal bounds give one number: 110 and 110 read "110 days apart", 110 and 160 read "110 to 160
  // days apart".
  const std::string days = g.fewest_days == g.most_days ? std::to_string(g.fewest_days)
                                                        : std::to_string(g.fewest_days) + " to " +
                                                              std::to_string(g.most_days);
  return span(g.older_first, g.older_last) + " and " + span(g.newer_first, g.newer_last) + " lie " +
         days + " days apart: nothing deleted";
}

}  // namespace host

/*
 * Builds, as strings, the lines and phrases a host shows about a run; nothing here writes them
 * out. The deletion, keeping and passing lines depend on the mode and come back empty where
 * neither a dry nor a verbose run is on. The longer reasons are put together from notes made
 * earlier, one for each copy, and failure_line wraps a finished reason into one line ending in a
 * line feed.
 */
#include "platform/host/run_lines.h"

#include <cstdio>

namespace host {

namespace {

// What a copy is, in a word or two.
const char* note_words(platform::copy_note why) {
  // damaged and broken_diff share one word here; passed_over_note is where the two are told apart.
  switch (why) {
    case platform::copy_note::damaged:
      return "damaged";
    case platform::copy_note::no_list:
      return "no list";
    case platform::copy_note::empty:
      return "empty";
    case platform::copy_note::unchecked:
      return "not checked";
    case platform::copy_note::unclear_year:
      return "no list, its year unclear";
    case platform::copy_note::broken_diff:
      return "damaged";
    case platform::copy_note::applied:
      return "applied";
    case platform::copy_note::not_applied:
      return "not yet applied";
    case platform::copy_note::none:
      break;
  }
  return "";
}

}  // namespace

std::string deletion_line(const options& mode, const std::string& name, platform::copy_note why) {
  // Testing for none first keeps empty brackets, " ()", from following the name.
  const std::string note =
      why == platform::copy_note::none ? "" : std::string(" (") + note_words(why) + ")";

  // dry_run is tested before verbose, so with both set the line says "would delete", and a dry run
  // shows it without verbose.
  if (mode.dry_run) return "would delete " + name + note + "\n";
  return mode.verbose ? "deleted " + name + note + "\n" : "";
}

std::string keeping_line(const options& mode, const std::string& name, platform::copy_note why) {
  const std::string note =
      why == platform::copy_note::none ? "" : std::string(" (") + note_words(why) + ")";
  if (mode.dry_run) return "would keep " + name + note + "\n";
  return mode.verbose ? "kept " + name + note + "\n" : "";
}

std::string passing_line(const options& mode, const std::string& name, platform::copy_note why) {
  // A file that is no list keeps the words it always had.
  const std::string words = why == platform::copy_note::no_list ? "no nodelist" : note_words(why);
  if (mode.dry_run) return "would pass over " + name + ": " + words + "\n";
  return mode.verbose ? "passed over " + name + ": " + words + "\n" : "";
}

std::string passed_over_note(const std::string& name, platform::copy_note why, bool read,
                             uint16_t header_crc, uint16_t body_crc) {
  // Only damaged leaves the switch, for the CRC wording below; each other note returns from its
  // case. A note without a case of its own is worded as no nodelist.
  switch (why) {
    case platform::copy_note::damaged:
      break;
    case platform::copy_note::unchecked:
      return name + " cannot be checked (its header gives no CRC) and is newer than the copy kept";
    case platform::copy_note::unclear_year:
      return name +
             " is no nodelist and lies 100 to 265 days from the copy kept, so that its "
             "year cannot be told";
    case platform::copy_note::empty:
      return name + " is empty";
    case platform::copy_note::broken_diff:
      return name + " is a damaged diff (its commands do not read through to its end)";
    default:
      return name + " is no nodelist (its first line is no nodelist header)";
  }
  if (!read) return name + " is damaged (its header's CRC is no number of 0 to 65535)";
  // Eight bytes hold the largest value, 65535, with its terminator. The padding to five digits
  // shows a CRC of 9482 as 09482.
  char bytes[8];
  std::snprintf(bytes, sizeof bytes, "%05u", static_cast<unsigned>(body_crc));
  return name + " is damaged (its header gives CRC " + std::to_string(header_crc) + ", its bytes " +
         bytes + ")";
}

std::string passed_over_reason(const std::string& notes, int count, const std::string& kept) {
  // count only chooses between "it" and "them"; the names are already in notes.
  const std::string left = count == 1 ? "left it" : "left them";
  if (kept.empty()) return notes + ": " + left + "; no copy is whole, so nothing was deleted";
  return notes + ": " + left + " and kept " + kept;
}

std::string orders_disagree_reason(const std::string& by_headers, const std::string& by_names) {
  return by_headers + " by the headers, " + by_names +
         " by the names: the headers and the names disagree on the newest copy: nothing was "
         "deleted; delete by hand the one you do not want";
}

std::string failure_line(const platform::failure_words& words, const std::string& report) {
  // The reason decides whether there is a line at all: without one, an action or a name alone
  // gives "".
  if (words.reason == nullptr) return "";
  std::string line = "tarnsweep: " + (report.empty() ? "" : report + ": ");
  // A name is used only together with an action. With report "R", action "delete", name
  // "nodelist.339" and reason "read-only", the line is "tarnsweep: R: cannot delete nodelist.339:
  // read-only".
  if (words.action == nullptr) return line + words.reason + "\n";
  line += std::string("cannot ") + words.action;
  if (words.name != nullptr) line += std::string(" ") + words.name;
  return line + ": " + words.reason + "\n";
}

std::string report_words(const std::string& report) {
  std::string words;
  // A space is added only after a character that is not one, so leading spaces vanish and a run
  // becomes one. At most one is then left at the end for pop_back: "  a   b " gives "a b".
  for (const char c : report) {
    if (c != ' ') {
      words += c;
    } else if (!words.empty() && words.back() != ' ') {
      words += ' ';
    }
  }
  if (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

std::string seconds_words(int seconds) {
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

namespace {

// A group of one copy has the same first and last name, and is shown as that name alone.
std::string span(const std::string& first, const std::string& last) {
  return first == last ? first : first + " to " + last;
}

}  // namespace

std::string too_far_apart_reason(const platform::unclear_groups& g) {
  // Equal bounds give a single number, "110", instead of "110 to 110".
  const std::string days = g.fewest_days == g.most_days ? std::to_string(g.fewest_days)
                                                        : std::to_string(g.fewest_days) + " to " +
                                                              std::to_string(g.most_days);
  return span(g.older_first, g.older_last) + " and " + span(g.newer_first, g.newer_last) + " lie " +
         days + " days apart: nothing deleted";
}

}  // namespace host

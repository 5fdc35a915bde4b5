/*
 * Gathers the copies passed over, as names to look up and as joined notes, and turns them into the
 * failure's words.
 */
#include "platform/host/passed_over.h"

#include "platform/host/run_lines.h"

namespace host {

void passed_over::add(const options& mode, const std::string& name,
                      const platform::passed_copy& copy, void (*out)(const std::string& line)) {
  out(passing_line(mode, name, copy.why));
  names_.push_back(name);
  notes_ += (notes_.empty() ? "" : ", ") +
            passed_over_note(name, copy.why, copy.read, copy.header_crc, copy.body_crc);
}

bool passed_over::has(const std::string& name) const {
  for (const std::string& n : names_) {
    if (n == name) return true;
  }
  return false;
}

platform::failure_words passed_over::words(const std::string& kept) {
  // The pointer returned points into reason_, so it holds only until the next words() or clear(),
  // or the object's end.
  reason_ = passed_over_reason(notes_, static_cast<int>(names_.size()), kept);
  return platform::failure_words{nullptr, nullptr, reason_.c_str()};
}

}  // namespace host

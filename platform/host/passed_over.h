// The copies a host's run passed over (damaged, or no nodelist), the same on
// every host: each is shown as it is passed in the verbose and dry runs, and
// all of them are named in the words of the failure that ends the run.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/host/options.h"
#include "platform/platform.h"

namespace host {

class passed_over {
 public:
  // A copy passed over, by the name it has in the folder; shown where the
  // mode shows it, through out.
  void add(const options& mode, const std::string& name, const platform::passed_copy& copy,
           void (*out)(const std::string& line));
  bool has(const std::string& name) const;
  // Each list's words name its own copies: the next list starts afresh.
  void clear() { *this = passed_over{}; }
  // The words of the failure: each copy passed over and the copy kept (by
  // the name it has; "" for none).
  platform::failure_words words(const std::string& kept);

 private:
  std::vector<std::string> names_;
  std::string notes_;
  std::string reason_;
};

}  // namespace host

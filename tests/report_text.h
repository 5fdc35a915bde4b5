// The failure report a test expects, built from the error number and the
// named location, in the report's own format.
#pragma once

#include <string>

#include "platform/platform.h"

inline std::string report_text(int error_number, platform::location where) {
  return "Error " + std::to_string(error_number) + "  at pgm-ctr: " + std::to_string(where);
}

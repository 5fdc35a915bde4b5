// The lines a host writes beside the screen, the same on every host: the
// verbose and dry-run lines on standard output and the plain line that
// says in words why a run failed, on standard error.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/host/options.h"
#include "platform/platform.h"

namespace host {

// "deleted NAME" or, in a dry run, "would delete NAME", with its line feed;
// "" where the run shows neither.
std::string deletion_line(const options& mode, const std::string& name);
// "kept NAME" or "would keep NAME", the same way.
std::string keeping_line(const options& mode, const std::string& name);

// "tarnsweep: cannot ACTION NAME: REASON", with its line feed; "" for
// words that say nothing.
std::string failure_line(const platform::failure_words& words);

// The copies the rule cannot order, in words.
std::string too_far_apart_line(const std::string& older, const std::string& newer,
                               uint16_t distance);

}  // namespace host

// The lines a host writes beside the screen, the same on every host: the
// verbose and dry-run lines on standard output and the plain line that
// says in words why a run failed, on standard error.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/host/options.h"
#include "platform/platform.h"

namespace host {

// "deleted NAME" or, in a dry run, "would delete NAME", with why in
// brackets where there is a note ("deleted nodelist.352 (no list)"), and its
// line feed; "" where the run shows neither.
std::string deletion_line(const options& mode, const std::string& name, platform::copy_note why);
// "kept NAME" or "would keep NAME", the same way, with why in brackets
// where there is a note ("kept nodediff.359 (not yet applied)").
std::string keeping_line(const options& mode, const std::string& name,
                         platform::copy_note why = platform::copy_note::none);

// "passed over NAME: damaged" (": no nodelist", ": not checked", ...) or,
// in a dry run, "would pass over NAME: damaged", for a verbose or dry run;
// else "".
std::string passing_line(const options& mode, const std::string& name, platform::copy_note why);

// One copy passed over, for the words of error 82: "nodelist.359 is damaged
// (its header gives CRC 21644, its bytes 09482)" or "NAME is no nodelist
// (its first line is no nodelist header)". The CRCs are given where read.
std::string passed_over_note(const std::string& name, platform::copy_note why, bool read,
                             uint16_t header_crc, uint16_t body_crc);

// The words of error 82: the notes, then what was left and kept (kept ""
// where no copy was whole).
std::string passed_over_reason(const std::string& notes, int count, const std::string& kept);

// The words of error 83, the two newest copies by the names they have.
std::string orders_disagree_reason(const std::string& by_headers, const std::string& by_names);

// "tarnsweep: cannot ACTION NAME: REASON", with its line feed, or without an
// action "tarnsweep: REASON"; "" for words that say nothing.
std::string failure_line(const platform::failure_words& words);

// The groups of copies the rule cannot order, by the names given for them:
// "nodelist.001 to nodelist.050 and nodelist.160 lie 110 to 160 days apart:
// nothing deleted".
std::string too_far_apart_reason(const platform::unclear_groups& groups);

}  // namespace host

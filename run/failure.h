// The failure report and the refusals of a list.
#pragma once

#include <stdint.h>

#include "base/error_numbers.h"
#include "platform/platform.h"

// Draws the failure report ("Error N  at pgm-ctr: L"), has the words said,
// closes every open file and ends the process with the error number as its
// exit code. The services of platform.h end the run through it too.
[[noreturn]] void fail_run(uint16_t error_number, platform::location where,
                           const platform::failure_words& words = platform::failure_words{});

// The rule refuses to judge a list, or ends its judgement with a copy it
// passed over: the report and its words are shown as fail_run shows them,
// but the run goes on with the next list. The first refusal's number is
// the run's exit code; 0 while there is none.
void refuse_list(uint16_t error_number, platform::location where,
                 const platform::failure_words& words);
uint16_t first_refusal();
// A new run has refused nothing yet.
void clear_refusals();

// Composes the report into out (at least report_capacity bytes); its length.
constexpr uint16_t report_capacity = 40;
uint16_t compose_report(uint16_t error_number, platform::location where, char* out);

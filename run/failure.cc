#include "run/failure.h"

namespace {

// Appends s without its terminator.
char* append(char* out, const char* s) {
  while (*s != '\0') *out++ = *s++;
  return out;
}

// The report's number format: a sign position (blank, since neither number is
// ever negative), the decimal digits without leading zeros, one blank.
char* append_number(char* out, uint32_t value) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  *out++ = ' ';
  while (n > 0) *out++ = digits[--n];
  *out++ = ' ';
  return out;
}

}  // namespace

uint16_t compose_report(uint16_t error_number, platform::location where, char* out) {
  char* end = append(out, "Error");
  end = append_number(end, error_number);
  end = append(end, " at pgm-ctr:");
  end = append_number(end, where);
  return static_cast<uint16_t>(end - out);
}

namespace {

uint16_t refusal = 0;

void show_report(uint16_t error_number, platform::location where,
                 const platform::failure_words& words) {
  char report[report_capacity];
  platform::report_out(report, compose_report(error_number, where, report));
  platform::explain_failure(words);
}

}  // namespace

void refuse_list(uint16_t error_number, platform::location where,
                 const platform::failure_words& words) {
  show_report(error_number, where, words);
  if (refusal == 0) refusal = error_number;
}

uint16_t first_refusal() {
  return refusal;
}

void clear_refusals() {
  refusal = 0;
}

void fail_run(uint16_t error_number, platform::location where,
              const platform::failure_words& words) {
  show_report(error_number, where, words);
  // Closing ignores failures, so nothing here can start a second report.
  // Nothing is deleted: a listing file that exists stays for the next run.
  platform::close_open_files();
  platform::exit_program(static_cast<uint8_t>(error_number));
}

#include "run/failure.h"

#include "base/ascii.h"
#include "base/list_name.h"
#include "platform/machine.h"
#include "run/run_sequence.h"

namespace {

// Indexed by DOS error code; 34 and above give 51.
constexpr uint8_t os_error_table[] = {
    51,  // 0 none
    51,  // 1 function number not valid
    53,  // 2 file not found
    76,  // 3 path not found
    67,  // 4 too many open files
    75,  // 5 access denied
    51,  // 6 handle not valid
    51,  // 7 memory control blocks destroyed
    7,   // 8 not enough memory
    51,  // 9 memory block address not valid
    51,  // 10 environment not valid
    51,  // 11 format not valid
    51,  // 12 access code not valid
    51,  // 13 data not valid
    51,  // 14 reserved
    53,  // 15 drive not valid
    75,  // 16 attempt to remove the current directory
    74,  // 17 not the same device
    53,  // 18 no more files
    // 19 to 31 are the codes of the critical errors: where the handler
    // recorded the device's own code, that is reported instead.
    51,  // 19 disk is write-protected
    51,  // 20 unit not known
    51,  // 21 drive not ready
    51,  // 22 command not known
    51,  // 23 data error (CRC)
    51,  // 24 bad request structure length
    51,  // 25 seek error
    51,  // 26 media type not known
    51,  // 27 sector not found
    51,  // 28 printer out of paper
    51,  // 29 write fault
    51,  // 30 read fault
    51,  // 31 general failure
    // With SHARE loaded, a copy that another program holds open: the file
    // cannot be touched now, as on a write-protected disk.
    70,  // 32 sharing violation
    70,  // 33 lock violation
};
constexpr uint8_t os_error_other = 51;

// Indexed by device-error code; 13 to 15 give 51.
constexpr uint8_t device_error_table[] = {
    70,  // 0 disk is write-protected
    57,  // 1 unit number not valid
    71,  // 2 drive not ready
    51,  // 3 command not recognised by the device
    72,  // 4 data error (CRC)
    51,  // 5 bad request structure length
    72,  // 6 seek error
    72,  // 7 media type not recognised
    72,  // 8 sector not found
    27,  // 9 printer out of paper
    72,  // 10 write fault
    72,  // 11 read fault
    57,  // 12 general failure
};
constexpr uint8_t device_error_other = 51;

constexpr uint16_t table_size(const uint8_t* begin, const uint8_t* end) {
  return static_cast<uint16_t>(end - begin);
}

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

const char dos_version_message[] = "Requires DOS #2.XX/3.XX$";
const char usage_message[] =
    "Usage: TARNSWEP [LISTNAME [DIFFNAME]]  (NODELIST where none is given)\r\n$";
const char memory_message[] = "Program too big to fit in memory$";
const char memory_error_message[] = "Memory allocation error$";

uint16_t os_error_number(uint16_t dos_error) {
  const uint16_t n = table_size(os_error_table, os_error_table + sizeof os_error_table);
  return dos_error < n ? os_error_table[dos_error] : os_error_other;
}

uint16_t device_error_number(uint8_t device_error) {
  const uint16_t n = table_size(device_error_table, device_error_table + sizeof device_error_table);
  return device_error < n ? device_error_table[device_error] : device_error_other;
}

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

void check_start() {
  if (platform::dos_major_version() < 2) refuse_start(dos_version_message);
  // One argument may name the list ("TARNSWEP FSXNET"); "TARNSWEP /?" or
  // "TARNSWEP C:\FIDO" asks for something the program does not do: it is
  // told so, and nothing is touched.
  list_name name;
  if (!blank_command_tail() && !command_tail_list(&name)) {
    refuse_start(usage_message, error_numbers::usage);
  }
  if (platform::largest_block_paragraphs() < platform::needed_paragraphs()) {
    refuse_start(memory_message, error_numbers::not_enough_memory);
  }
}

bool blank_command_tail() {
  uint16_t length = 0;
  const char* tail = platform::command_tail(&length);
  for (uint16_t i = 0; i < length; ++i) {
    const uint8_t byte = static_cast<uint8_t>(tail[i]);
    if (byte != ascii::blank && byte != ascii::tab) return false;
  }
  return true;
}

void refuse_start(const char* message) {
  platform::string_out(message);
  platform::terminate_program();
}

void refuse_start(const char* message, uint16_t error_number) {
  platform::string_out(message);
  platform::exit_program(static_cast<uint8_t>(error_number));
}

void refuse_failed_resize(uint16_t dos_error) {
  // No error and too little memory are the two answers a sound DOS gives;
  // any other (7, the memory control blocks destroyed) means that memory
  // cannot be trusted, so nothing is started in it.
  if (dos_error == platform::machine::no_error ||
      dos_error == platform::machine::not_enough_memory) {
    return;
  }
  refuse_start(memory_error_message, os_error_number(dos_error));
}

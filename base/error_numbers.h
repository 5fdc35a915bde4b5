// The error numbers of the failure report, which are also the exit codes.
// The DOS adapter reaches most of them through the tables of run/failure.h;
// a host that speaks its own system's errors names them here, and the
// program's own refusals name theirs.
#pragma once

#include <stdint.h>

namespace error_numbers {

constexpr uint16_t usage = 2;
constexpr uint16_t no_comspec = 5;
constexpr uint16_t not_enough_memory = 7;
constexpr uint16_t another_dos_error = 51;
constexpr uint16_t file_not_found = 53;
constexpr uint16_t device_general_failure = 57;
// The listing holds no line: the command interpreter wrote nothing.
constexpr uint16_t read_past_end = 62;
constexpr uint16_t too_many_open_files = 67;
constexpr uint16_t write_protected = 70;
constexpr uint16_t not_same_device = 74;
constexpr uint16_t access_denied = 75;
constexpr uint16_t path_not_found = 76;
// Two copies lie so far apart that neither can be told the newer.
constexpr uint16_t copies_too_far_apart = 80;
// A copy was damaged or no nodelist: it was left, and the newest whole
// copy kept; or no copy was whole, and nothing was deleted.
constexpr uint16_t copy_passed_over = 82;
// The headers' dates and the names' day numbers name different newest
// copies: nothing was deleted.
constexpr uint16_t orders_disagree = 83;
// The folder's lock, or the command interpreter, was not had within the wait.
constexpr uint16_t timed_out = 84;
// COMSPEC refused: another user may write the folder.
constexpr uint16_t shared_folder = 85;
// Standard output could not be written: the disk is full.
constexpr uint16_t disk_full = 61;

}  // namespace error_numbers

#include "platform/dos_errors.h"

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

}  // namespace

uint16_t os_error_number(uint16_t dos_error) {
  const uint16_t n = table_size(os_error_table, os_error_table + sizeof os_error_table);
  return dos_error < n ? os_error_table[dos_error] : os_error_other;
}

uint16_t device_error_number(uint8_t device_error) {
  const uint16_t n = table_size(device_error_table, device_error_table + sizeof device_error_table);
  return device_error < n ? device_error_table[device_error] : device_error_other;
}

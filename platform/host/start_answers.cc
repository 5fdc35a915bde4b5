// What the start-up tests ask of the machine, as every host answers: a host
// has no DOS of its own, so it answers as DOS 3 with memory to spare, and
// its command line is read before the program starts, so the tail is empty.
#include "platform/platform.h"

namespace {

constexpr uint8_t host_dos_major = 3;
constexpr uint16_t host_free_paragraphs = 0xA000;
constexpr uint16_t host_needed_paragraphs = 0x0400;

}  // namespace

namespace platform {

uint8_t dos_major_version() {
  return host_dos_major;
}

const char* command_tail(uint16_t* length) {
  *length = 0;
  return "";
}

uint16_t largest_block_paragraphs() {
  return host_free_paragraphs;
}

uint16_t needed_paragraphs() {
  return host_needed_paragraphs;
}

}  // namespace platform

// Real-mode DOS: every service a short function over intcall, which loads a
// register set, calls an interrupt and stores the registers back.
#include <stddef.h>
#include <stdint.h>

#include "platform/machine.h"
#include "platform/platform.h"
#include "platform/shared/text_screen.h"
#include "run/run_sequence.h"

using platform::machine::register_set;

extern "C" {
void intcall(uint32_t interrupt, register_set* regs);
uint32_t exec_call(const char* program, const void* parameters);
void critical_error_handler();
extern volatile uint8_t device_error_code;
extern volatile uint8_t device_error_recorded;
// A symbol of the linker script whose address is the number of paragraphs
// from the PSP to the top of the stack.
extern char _program_paragraphs[];
void dos_main();
[[noreturn]] void dos_run();
}

namespace {

constexpr uint8_t dos_interrupt = 0x21;
constexpr uint8_t video_interrupt = 0x10;
constexpr uint16_t carry_flag = 0x0001;

// INT 21h functions, in AH (or AX where AL is part of the function).
constexpr uint16_t dos_terminate = 0x0000;
constexpr uint16_t dos_string_out = 0x0900;
constexpr uint16_t dos_set_dta = 0x1A00;
constexpr uint16_t dos_set_critical_error_vector = 0x2524;
constexpr uint16_t dos_version_function = 0x3000;
constexpr uint16_t dos_open_read_only = 0x3D00;
constexpr uint16_t dos_close = 0x3E00;
constexpr uint16_t dos_read = 0x3F00;
constexpr uint16_t dos_delete = 0x4100;
constexpr uint16_t dos_seek_from_start = 0x4200;
constexpr uint16_t dos_seek_from_end = 0x4202;
constexpr uint16_t dos_resize_block = 0x4A00;
constexpr uint16_t dos_exit = 0x4C00;
constexpr uint16_t dos_find_first = 0x4E00;
constexpr uint16_t dos_find_next = 0x4F00;
constexpr uint16_t largest_request = 0xFFFF;
constexpr uint16_t find_normal_files = 0x0000;

// INT 10h functions.
constexpr uint16_t video_set_cursor = 0x0200;
constexpr uint16_t video_read_cursor = 0x0300;
constexpr uint16_t video_scroll_up_one = 0x0601;

// The PSP.
constexpr uint16_t psp_environment = 0x2C;
constexpr uint16_t psp_tail_length = 0x80;
constexpr uint16_t psp_tail = 0x81;
constexpr uint16_t longest_tail = 127;
constexpr uint16_t psp_first_fcb = 0x5C;
constexpr uint16_t psp_second_fcb = 0x6C;

// The find buffer (DTA): the found file's attribute at 15h, its size at 1Ah
// (a double word), its name, without folder, at 1Eh.
constexpr uint16_t dta_size = 43;
constexpr uint16_t dta_attribute = 0x15;
constexpr uint16_t dta_file_size = 0x1A;
constexpr uint16_t dta_name = 0x1E;

// The memory block before a segment (its MCB) holds the block's size in
// paragraphs at 3.
constexpr uint16_t mcb_size = 3;
constexpr uint16_t paragraph_bytes = 16;
constexpr uint16_t longest_found_name = 12;

uint16_t own_segment() {
  uint16_t segment;
  asm volatile("movw %%ds, %0" : "=r"(segment));
  return segment;
}

uint16_t offset_of(const void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

// The registers of the last interrupt call, as the service left them. One
// set for every call: the callers read what they need right after it. The
// start-up tests make calls too, while the BSS still lies over their own
// code (see com.ld), so the set stands in the data instead.
[[gnu::section(".data.last_call")]] register_set last_call;

// An interrupt call with DS and ES at the program's own segment.
const register_set& call(uint8_t interrupt, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  last_call = register_set{};
  last_call.ax = ax;
  last_call.bx = bx;
  last_call.cx = cx;
  last_call.dx = dx;
  last_call.ds = last_call.es = own_segment();
  intcall(interrupt, &last_call);
  return last_call;
}

const register_set& dos(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  return call(dos_interrupt, ax, bx, cx, dx);
}

const register_set& video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  return call(video_interrupt, ax, bx, cx, dx);
}

// The DOS error code of a call: AX where the carry flag is set, else 0.
uint16_t error_of(const register_set& r) {
  return (r.flags & carry_flag) != 0 ? r.ax : platform::machine::no_error;
}

// Memory outside the program's segment is reached through FS, which neither
// the compiled code nor DOS and the BIOS use; each use loads it first. An
// instruction each, where a call per byte would cost many.
void reach_segment(uint16_t segment) {
  asm volatile("movw %0, %%fs" : : "rm"(segment));
}

// The offsets are 16-bit and go in BX, one of the registers 16-bit
// addressing takes: a 32-bit address would cost each access a prefix byte
// and each offset its widening.
uint8_t far_byte(uint16_t offset) {
  uint8_t b;
  asm volatile("movb %%fs:(%w1), %0" : "=q"(b) : "b"(offset) : "memory");
  return b;
}

uint16_t far_word(uint16_t offset) {
  uint16_t w;
  asm volatile("movw %%fs:(%w1), %0" : "=r"(w) : "b"(offset) : "memory");
  return w;
}

void put_far_byte(uint16_t offset, uint8_t b) {
  asm volatile("movb %0, %%fs:(%w1)" : : "q"(b), "b"(offset) : "memory");
}

void put_far_word(uint16_t offset, uint16_t w) {
  asm volatile("movw %0, %%fs:(%w1)" : : "r"(w), "b"(offset) : "memory");
}

// The video BIOS and the text buffer, as the failure report draws on them.
struct video_bios {
  static uint8_t bios_byte(uint16_t offset) {
    reach_segment(text_screen::bios_data_segment);
    return far_byte(offset);
  }
  static uint16_t bios_word(uint16_t offset) {
    reach_segment(text_screen::bios_data_segment);
    return far_word(offset);
  }
  static uint16_t cursor_row(uint8_t page) {
    return video(video_read_cursor, static_cast<uint16_t>(page << 8)).dx >> 8;
  }
  static void scroll_up_one(uint16_t last_row, uint16_t last_column) {
    video(video_scroll_up_one, text_screen::report_attribute << 8, 0,
          static_cast<uint16_t>((last_row << 8) | last_column));
  }
  static void put_cell(uint16_t segment, uint16_t offset, uint16_t cell) {
    reach_segment(segment);
    put_far_word(offset, cell);
  }
  static void set_cursor(uint8_t page, uint16_t row, uint16_t column) {
    video(video_set_cursor, static_cast<uint16_t>(page << 8), 0,
          static_cast<uint16_t>((row << 8) | column));
  }
};

// The segment of the program's own copy of the environment; 0 for none.
uint16_t environment_segment() {
  return *reinterpret_cast<const volatile uint16_t*>(psp_environment);
}

char dta[dta_size];

constexpr uint16_t longest_program_path = 128;
char interpreter_path[longest_program_path];

uint16_t found_name(uint16_t error, char* found) {
  if (error != platform::machine::no_error) return error;
  uint16_t i = 0;
  for (; i < longest_found_name && dta[dta_name + i] != '\0'; ++i) found[i] = dta[dta_name + i];
  found[i] = '\0';
  return error;
}

// The exec parameter block.
struct [[gnu::packed]] exec_parameters {
  uint16_t environment;  // 0: a copy of the program's own
  uint16_t tail_offset, tail_segment;
  uint16_t first_fcb_offset, first_fcb_segment;
  uint16_t second_fcb_offset, second_fcb_segment;
};

}  // namespace

// --- Start-up -------------------------------------------------------------------

// Runs on the stack DOS gave, before the BSS is cleared: the start-up tests
// use neither. It runs once, so it and the tests inlined into it stand in
// the start-up section, which the BSS lies over (see com.ld): their bytes
// cost the program no memory once it runs.
[[gnu::section(".once")]] void dos_main() {
  check_start();
}

void dos_run() {
  // The program's own answer to critical errors, for the whole run; DOS puts
  // the caller's back when the program ends.
  dos(dos_set_critical_error_vector, 0, 0,
      offset_of(reinterpret_cast<void*>(critical_error_handler)));
  run_sequence();
}

namespace platform {

void report_out(const char* text, uint16_t length) {
  text_screen::draw_report<video_bios>(text, length);
}

void keep_copy(const char*, uint16_t, copy_note) {}

void explain_failure(const failure_words&) {}

failure_words copies_too_far_apart(const unclear_groups&) {
  return {};
}

void exit_program(uint8_t code) {
  dos(static_cast<uint16_t>(dos_exit | code));
  __builtin_unreachable();
}

}  // namespace platform

namespace platform::machine {

const char* command_tail(uint16_t* length) {
  const uint8_t n = *reinterpret_cast<const volatile uint8_t*>(psp_tail_length);
  *length = n < longest_tail ? n : longest_tail;
  return reinterpret_cast<const char*>(psp_tail);
}

void teletype(register_set& regs) {
  intcall(video_interrupt, &regs);
}

// The major version stands in AL, the minor in AH.
uint8_t dos_version() {
  return static_cast<uint8_t>(dos(dos_version_function).ax);
}

uint16_t grow_block(uint16_t* largest) {
  // Asking for the most memory possible fails with too little memory and
  // gives the largest size in BX; any other failure leaves BX meaningless.
  const register_set& r = dos(dos_resize_block, largest_request);
  *largest = r.bx;
  return error_of(r);
}

uint16_t needed_paragraphs() {
  return offset_of(_program_paragraphs);
}

void write_string(const char* dollar_ended) {
  dos(dos_string_out, 0, 0, offset_of(dollar_ended));
}

void terminate() {
  dos(dos_terminate);
  __builtin_unreachable();
}

void clear_device_error() {
  device_error_recorded = 0;
}

bool device_error(uint8_t* code) {
  *code = device_error_code;
  return device_error_recorded != 0;
}

const char* command_interpreter() {
  constexpr char name[] = "COMSPEC";
  const uint16_t environment = environment_segment();
  if (environment == 0) return nullptr;
  reach_segment(environment);
  uint16_t at = 0;
  // NAME=value strings, each ended by a zero byte; an empty one ends the block.
  while (far_byte(at) != 0) {
    uint16_t i = 0;
    while (name[i] != '\0' && far_byte(at + i) == static_cast<uint8_t>(name[i])) ++i;
    if (name[i] == '\0' && far_byte(at + i) == '=') {
      at = static_cast<uint16_t>(at + i + 1);
      uint16_t n = 0;
      for (; far_byte(at + n) != 0; ++n) {
        // DOS takes no longer path to a program.
        if (n + 1u >= sizeof interpreter_path) return nullptr;
        interpreter_path[n] = static_cast<char>(far_byte(at + n));
      }
      interpreter_path[n] = '\0';
      return interpreter_path;
    }
    while (far_byte(at) != 0) ++at;
    ++at;
  }
  return nullptr;
}

namespace {

// A letter in capitals; any other byte as it is.
uint8_t capital(uint8_t byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte - ('a' - 'A')) : byte;
}

// Removes every DIRCMD=... from the program's own copy of the environment,
// which the interpreter gets a copy of: DOS 5 and later take dir's default
// switches from it, and /P would wait for a key, /W or /B change the
// layout. The name counts in any case (dircmd, Dircmd), since dir reads it
// so and a front end or Windows may write it so, though SET writes it in
// capitals. The strings behind it, and what DOS 3 and later keep behind
// the last one, move down; the block keeps its size.
void remove_dircmd() {
  constexpr char name[] = "DIRCMD=";
  const uint16_t environment = environment_segment();
  if (environment == 0) return;
  reach_segment(static_cast<uint16_t>(environment - 1));
  const uint16_t block_end = static_cast<uint16_t>(far_word(mcb_size) * paragraph_bytes);
  reach_segment(environment);
  uint16_t at = 0;
  while (at < block_end && far_byte(at) != 0) {
    uint16_t end = at;
    while (end < block_end && far_byte(end) != 0) ++end;
    ++end;  // past the string's zero byte
    uint16_t i = 0;
    while (name[i] != '\0' && capital(far_byte(at + i)) == static_cast<uint8_t>(name[i])) ++i;
    if (name[i] != '\0') {
      at = end;
      continue;
    }
    for (uint16_t from = end, to = at; from < block_end; ++from, ++to) {
      put_far_byte(to, far_byte(from));
    }
  }
}

}  // namespace

uint16_t exec(const char* program, const uint8_t* tail) {
  remove_dircmd();
  // The program owns all memory since its start; the interpreter needs some.
  const uint16_t shrink = error_of(dos(dos_resize_block, needed_paragraphs()));
  if (shrink != no_error) return shrink;
  const uint16_t segment = own_segment();
  const exec_parameters parameters = {0,       offset_of(tail), segment, psp_first_fcb,
                                      segment, psp_second_fcb,  segment};
  return static_cast<uint16_t>(exec_call(program, &parameters));
}

uint16_t open_read(const char* name, file_handle* handle) {
  const register_set& r = dos(dos_open_read_only, 0, 0, offset_of(name));
  *handle = r.ax;
  return error_of(r);
}

uint16_t file_size(file_handle handle, uint32_t* size) {
  const register_set& end = dos(dos_seek_from_end, handle);
  if (error_of(end) != no_error) return error_of(end);
  *size = (static_cast<uint32_t>(end.dx) << 16) | end.ax;
  return error_of(dos(dos_seek_from_start, handle));
}

uint16_t read(file_handle handle, char* buffer, uint16_t count, uint16_t* delivered) {
  const register_set& r = dos(dos_read, handle, count, offset_of(buffer));
  *delivered = r.ax;
  return error_of(r);
}

uint16_t close(file_handle handle) {
  return error_of(dos(dos_close, handle));
}

uint16_t find_first(const char* pattern, char* found) {
  dos(dos_set_dta, 0, 0, offset_of(dta));
  return found_name(error_of(dos(dos_find_first, 0, find_normal_files, offset_of(pattern))), found);
}

uint16_t find_next(char* found) {
  dos(dos_set_dta, 0, 0, offset_of(dta));
  return found_name(error_of(dos(dos_find_next)), found);
}

uint16_t remove(const char* path) {
  return error_of(dos(dos_delete, 0, 0, offset_of(path)));
}

uint16_t look_up(const char* name, uint8_t* attribute, uint32_t* size) {
  dos(dos_set_dta, 0, 0, offset_of(dta));
  const uint16_t error = error_of(dos(dos_find_first, 0, find_normal_files, offset_of(name)));
  *attribute = static_cast<uint8_t>(dta[dta_attribute]);
  *size = *reinterpret_cast<const uint32_t*>(dta + dta_file_size);
  return error;
}

}  // namespace platform::machine

/* A .COM program: one 64 KiB segment shared by code, data and stack, loaded
   at offset 100h behind the PSP. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = 0xC00;  /* the deepest call chain needs about 1.3 KiB, the BIOS and interrupts the rest */

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  .bss (NOLOAD) : ALIGN(4) {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  . = ALIGN(16);
  . = . + STACK_SIZE;
  _stack_top = .;
  /* What the program asks DOS for: its whole block, PSP to stack top. */
  _program_paragraphs = (_stack_top + 15) / 16;
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(SIZEOF(.init_array) == 0, "the DOS program runs no static constructors")
ASSERT(_stack_top <= 0xFFF0, "the DOS program must fit in one 64 KiB segment")

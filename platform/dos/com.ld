/* A .COM program: one 64 KiB segment shared by code, data and stack, loaded
   at offset 100h behind the PSP. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The deepest call chain needs 2,390 bytes, as counted from the program's
   code (every frame, push and return address on the way): a failure report
   while the first block of a copy is read, below the rule's table of 1,101
   bytes (prune/copy_table.h), the listing's buffers and a copy's check. The
   BIOS, DOS and interrupts get the rest, at least 512 bytes. */
STACK_SIZE = 0xB60;

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  /* The code that runs only before the BSS is cleared: dos_main and what
     it inlines, and the refusal of a processor older than a 386. It comes
     last in the file, and the BSS begins on it: clearing the BSS wipes it,
     once it has done its work. */
  . = ALIGN(4);
  OVERLAY : {
    .once { *(.once .once.*) }
    .bss {
      __bss_start = .;
      *(.bss .bss.* COMMON)
      __bss_end = .;
    }
  }
  /* The BSS may be the shorter of the two: the stack comes after both. */
  . = MAX(__bss_end, ADDR(.once) + SIZEOF(.once));
  . = ALIGN(16);
  . = . + STACK_SIZE;
  _stack_top = .;
  /* What the program asks DOS for: its whole block, PSP to stack top. */
  _program_paragraphs = (_stack_top + 15) / 16;
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(SIZEOF(.init_array) == 0, "the DOS program runs no static constructors")
ASSERT(_stack_top <= 0xFFF0, "the DOS program must fit in one 64 KiB segment")

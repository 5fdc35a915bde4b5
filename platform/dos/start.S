// Start-up code and the few routines of the DOS program that must be
// written in assembly. The program is a .COM file: CS = DS = ES = SS = the
// PSP's segment, and it starts at offset 100h.
//
// The compiled code is 32-bit code in 16-bit segments (g++ -m16): calls push
// 32-bit return addresses, so every routine here is entered by calll and
// left by retl. It is compiled with -mregparm=3 -mrtd (see CMakeLists.txt):
// the first three arguments come in EAX, EDX and ECX, and a routine with
// more pops the rest itself. Every routine here, and the compiler's own
// calls of the memory functions, takes three or fewer, all in registers.

        .code16

        .set DOS, 0x21
        .set DOS_STRING_OUT, 0x09
        .set DOS_TERMINATE, 0x00
        .set DOS_VERSION, 0x30
        .set DOS_EXIT, 0x4C00
        .set FIRST_DOS_WITH_EXIT_CODES, 2
        .set ERROR_OLD_PROCESSOR, 81
        .set DOS_EXEC, 0x4B00
        .set FLAGS_TOP_NIBBLE, 0xF000
        .set FLAGS_NT_IOPL, 0x7000
        .set FLAGS_LOW_BITS, 0x0FFF
        .set DEVICE_CODE_MASK, 0x0F
        .set CRITICAL_IGNORE, 0
        .set CRITICAL_FAIL, 3
        .set CRITICAL_FAIL_ALLOWED, 0x08
        .set FIRST_DOS_WITH_FAIL, 3

// --- Entry -----------------------------------------------------------------

        .section .start, "ax"
        .globl _start
_start:
        // 8086 instructions only until the processor is known to be a 386.
        // An 8086 or 80186 keeps flag bits 12 to 15 set; an 80286 in real
        // mode keeps them clear; a 386 lets bits 12 to 14 be set.
        pushf
        popw    %ax
        andw    $FLAGS_LOW_BITS, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        andw    $FLAGS_TOP_NIBBLE, %ax
        cmpw    $FLAGS_TOP_NIBBLE, %ax
        je      not_a_386
        movw    $FLAGS_NT_IOPL, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        testw   $FLAGS_NT_IOPL, %ax
        jz      not_a_386
        // Clear the flags again (IOPL and NT mean nothing in real mode, but
        // are better left as DOS set them: all clear but IF).
        movw    $0x0200, %ax
        pushw   %ax
        popf

        // The stack DOS gave: the top of the program's block, at most FFFEh.
        movzwl  %sp, %esp
        cld
        calll   dos_main            // returns only to switch stacks
        // Zero the BSS, move to the program's own stack inside its block,
        // and run.
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movl    $_stack_top, %esp
        calll   dos_run
        // dos_run ends the process and never comes back.
        hlt

// Global, so that the map names it: the DOS tests run it on a 386 too. It
// runs before the BSS is cleared, and only then, so it stands in the
// start-up section, which the BSS lies over (see com.ld).
        .section .once, "ax"
        .globl  not_a_386
not_a_386:
        movw    $cpu_message, %dx
        movb    $DOS_STRING_OUT, %ah
        int     $DOS
        // DOS 2 and later take an exit code, which a batch file can test;
        // DOS 1 has none and knows only 00h (30h gives it AL = 0).
        movb    $DOS_VERSION, %ah
        int     $DOS
        cmpb    $FIRST_DOS_WITH_EXIT_CODES, %al
        jb      1f
        movw    $(DOS_EXIT | ERROR_OLD_PROCESSOR), %ax
        int     $DOS
1:      movb    $DOS_TERMINATE, %ah
        int     $DOS

cpu_message:
        .ascii  "Requires an 80386 or later processor$"

        .text

// --- intcall(uint32 interrupt, platform::register_set* regs) ------------------
// The interrupt's number in AL, the set in DX. Loads AX, BX, CX, DX, SI, DI, BP, DS and ES from *regs, calls the
// interrupt, and stores those registers and the flags back into *regs. The
// program's own registers, segment registers and BP are restored afterwards.
// register_set is {flags, ax, bx, cx, dx, si, di, bp, ds, es}.

        .globl  intcall
intcall:
        pushal
        pushw   %ds
        pushw   %es
        movb    %al, interrupt_number
        jmp     1f                  // let the patched byte be fetched anew
1:      movw    %dx, %si
        pushw   %si                 // the set, for storing back
        movw    2(%si), %ax
        movw    4(%si), %bx
        movw    6(%si), %cx
        movw    8(%si), %dx
        movw    12(%si), %di
        movw    14(%si), %bp
        movw    18(%si), %es
        pushw   16(%si)
        movw    10(%si), %si
        popw    %ds
        .byte   0xCD                // int imm8
interrupt_number:
        .byte   0
        pushw   %es
        pushw   %ds
        pushw   %bp
        pushw   %di
        pushw   %si
        pushw   %dx
        pushw   %cx
        pushw   %bx
        pushw   %ax
        pushf
        // The ten words, flags lowest, stand on the stack in the order of
        // register_set; copy them over the set.
        movw    %ss, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %sp, %si
        movw    20(%si), %di
        movw    $10, %cx
        cld
        rep movsw
        addw    $22, %sp
        popw    %es
        popw    %ds
        popal
        retl

// --- uint32 exec_call(const char* program, const void* parameters) ------------
// The program's path in AX, the parameter block in DX. INT 21h 4B00h. DOS 2 returns from it with every register lost, SS:SP
// included, so they are kept where CS reaches them. Gives 0, or the DOS
// error code.

        .globl  exec_call
exec_call:
        pushal
        pushw   %ds
        pushw   %es
        movw    %dx, %bx
        movw    %ax, %dx
        movw    %ss, %cs:saved_ss
        movw    %sp, %cs:saved_sp
        movw    $DOS_EXEC, %ax
        int     $DOS
        cli
        movw    %cs:saved_ss, %ss
        movw    %cs:saved_sp, %sp
        sti
        jc      1f
        xorw    %ax, %ax
1:      movw    %ax, %cs:exec_result
        popw    %es
        popw    %ds
        popal
        movzwl  %cs:exec_result, %eax
        cld
        retl

// --- The critical-error handler (INT 24h) -------------------------------------
// Records the device-error code and answers so that DOS asks the user
// nothing: fail where DOS offers it, so that DOS gives up the operation
// rather than carry on as though the sector had been read or written (a
// deletion or the listing's write could then leave a bad directory or FAT
// sector behind); ignore elsewhere. DOS 3.0 and later tell in bit 3 of AH
// whether fail is offered; DOS 2 knows no fail and gives the bit no
// meaning, so its version is asked too (INT 21h 30h is one of the few
// functions a handler may call). Only CS is known here; BX and CX, which
// 30h changes, are kept for DOS.

        .globl  critical_error_handler
critical_error_handler:
        pushw   %ax
        movw    %di, %ax
        andb    $DEVICE_CODE_MASK, %al
        movb    %al, %cs:device_error_code
        movb    $1, %cs:device_error_recorded
        popw    %ax
        testb   $CRITICAL_FAIL_ALLOWED, %ah
        jz      1f
        pushw   %bx
        pushw   %cx
        movw    $DOS_VERSION << 8, %ax
        int     $DOS
        popw    %cx
        popw    %bx
        cmpb    $FIRST_DOS_WITH_FAIL, %al
        jb      1f
        movb    $CRITICAL_FAIL, %al
        iret
1:      movb    $CRITICAL_IGNORE, %al
        iret

// --- The memory functions the compiler may call --------------------------------
// Each in a section of its own, so that the link keeps only those called.
// The arguments come in EAX, EDX and ECX, in their order.

        .section .text.memcpy, "ax"
        .globl  memcpy
memcpy:
        pushl   %esi
        pushl   %edi
        movl    %eax, %edi
        movl    %edx, %esi
        cld
        rep movsb
        popl    %edi
        popl    %esi
        retl

        .section .text.memmove, "ax"
        .globl  memmove
memmove:
        pushl   %esi
        pushl   %edi
        movl    %eax, %edi
        movl    %edx, %esi
        cmpw    %si, %di
        jbe     1f
        // Overlapping with the destination above: copy from the end.
        addw    %cx, %si
        addw    %cx, %di
        decw    %si
        decw    %di
        std
        rep movsb
        cld
        jmp     2f
1:      cld
        rep movsb
2:      popl    %edi
        popl    %esi
        retl

        .section .text.memset, "ax"
        .globl  memset
memset:
        pushl   %edi
        movl    %eax, %edi
        xchgl   %eax, %edx          // the byte in AL, the destination kept in EDX
        cld
        rep stosb
        movl    %edx, %eax
        popl    %edi
        retl

        .section .text.memchr, "ax"
        .globl  memchr
memchr:
        pushl   %edi
        movl    %eax, %edi
        movl    %edx, %eax
        jcxz    1f
        cld
        repne scasb
        jne     1f
        // The scan stops one byte past the one it found.
        movl    %edi, %eax
        decl    %eax
        popl    %edi
        retl
1:      xorl    %eax, %eax
        popl    %edi
        retl

        .section .text.memcmp, "ax"
        .globl  memcmp
memcmp:
        pushl   %esi
        pushl   %edi
        movl    %eax, %edi
        movl    %edx, %esi
        xorl    %eax, %eax
        jcxz    2f
        cld
        repe cmpsb
        je      2f
        movzbl  -1(%di), %eax
        movzbl  -1(%si), %edx
        subl    %edx, %eax
2:      popl    %edi
        popl    %esi
        retl

// --- Data kept where CS reaches it ----------------------------------------------

        .data
        .globl  device_error_code, device_error_recorded
device_error_code:      .byte 0
device_error_recorded:  .byte 0
        .balign 2
saved_ss:               .word 0
saved_sp:               .word 0
exec_result:            .word 0

        .section .note.GNU-stack, "", @progbits

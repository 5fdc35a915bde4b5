; ENVRUN PROGRAM: runs PROGRAM with an environment of one string, "COMSPEC="
; with no name after it, which no batch file can make (SET COMSPEC= removes
; the variable), and ends with PROGRAM's exit code; 255 where it could not
; start PROGRAM.
        org     100h

FIRST_FCB       equ 5Ch
SECOND_FCB      equ 6Ch

        mov     sp, stack_top
        ; A .COM program owns all memory: keep only this one's own block.
        mov     ah, 4Ah
        mov     bx, (program_end - $$ + 100h + 15) / 16
        int     21h
        jc      fail

        call    tail_name               ; the program to run

        ; The environment stands on a paragraph of its own inside this program.
        mov     ax, environment
        mov     cl, 4
        shr     ax, cl
        mov     bx, cs
        add     ax, bx
        mov     [parameters], ax
        mov     [parameters + 4], cs
        mov     [parameters + 8], cs
        mov     [parameters + 12], cs
        mov     bx, parameters
        mov     [cs:saved_sp], sp
        mov     ax, 4B00h
        int     21h
        ; DOS 2 returns from exec with every register lost.
        cli
        mov     bx, cs
        mov     ss, bx
        mov     sp, [cs:saved_sp]
        sti
        mov     ds, bx
        mov     es, bx
        jc      fail
        mov     ah, 4Dh                 ; the program's exit code, in AL
        int     21h
        mov     ah, 4Ch
        int     21h
fail:   mov     ax, 4CFFh
        int     21h

%include "tail_name.inc"

parameters:
        dw      0                       ; the environment's segment
        dw      empty_tail, 0
        dw      FIRST_FCB, 0
        dw      SECOND_FCB, 0
empty_tail:
        db      0, 0Dh
saved_sp:
        dw      0

        align   16
environment:
        db      "COMSPEC=", 0, 0
        align   16
        times   256 db 0
stack_top:
program_end:

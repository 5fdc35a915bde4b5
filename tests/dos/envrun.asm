; ENVRUN PROGRAM [FILE]: runs PROGRAM with an environment that no batch file
; can make, and ends with PROGRAM's exit code; 255 where it could not read
; FILE or start PROGRAM. Without FILE the environment is one string,
; "COMSPEC=" with no name after it (SET COMSPEC= removes the variable).
; With FILE it is FILE's bytes as they stand: NAME=value strings, each
; ended by a zero byte, names in whatever case they are written (SET
; writes them in capitals), at most ENVIRONMENT_ROOM - 2 bytes.
        org     100h

FIRST_FCB       equ 5Ch
SECOND_FCB      equ 6Ch
ENVIRONMENT_ROOM equ 256
STACK_ROOM      equ 256

        mov     sp, stack_top
        ; A .COM program owns all memory: keep only this one's own block.
        mov     ah, 4Ah
        mov     bx, (program_end - $$ + 100h + 15) / 16
        int     21h
        jc      fail

        call    tail_name               ; the program to run
        mov     [program], dx
        cmp     al, 0Dh
        je      start                   ; no FILE: "COMSPEC=" stands
        call    next_name               ; FILE
        mov     ax, 3D00h               ; open it for reading
        int     21h
        jc      fail
        mov     bx, ax
        mov     ah, 3Fh
        mov     cx, ENVIRONMENT_ROOM - 2
        mov     dx, environment
        int     21h
        jc      fail
        ; Two zero bytes behind what was read end the last string and the
        ; block, whether or not FILE ends in them.
        mov     di, environment
        add     di, ax
        mov     word [di], 0
        mov     ah, 3Eh
        int     21h

start:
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
        mov     dx, [program]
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
program:
        dw      0

        align   16
environment:
        db      "COMSPEC=", 0, 0
        times   ENVIRONMENT_ROOM - ($ - environment) db 0
        ; The stack stands apart, so that a long environment is never
        ; overwritten by what the calls push.
        times   STACK_ROOM db 0
stack_top:
program_end:

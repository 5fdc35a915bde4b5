; EAT P: keeps P paragraphs (P in hexadecimal, capitals) of conventional
; memory taken after it ends, so that the next program starts with that much
; less. It shrinks its own block, allocates P paragraphs and stays resident
; with its small block, which keeps the allocation alive.
        org     100h

TAIL            equ 81h
KEEP            equ 20h             ; paragraphs of its own block that stay

        cld
        mov     ah, 4Ah             ; shrink the program's own block
        mov     bx, KEEP
        int     21h
        mov     si, TAIL
.skip:  lodsb
        cmp     al, ' '
        je      .skip
        xor     bx, bx
.digit: cmp     al, 0Dh
        je      .take
        sub     al, '0'
        cmp     al, 9
        jbe     .add
        sub     al, 'A' - '0' - 10
.add:   shl     bx, 4
        and     ax, 0Fh
        or      bx, ax
        lodsb
        jmp     .digit
.take:  mov     ah, 48h
        int     21h
        jc      .fail
        mov     dx, KEEP
        mov     ax, 3100h           ; end and stay resident
        int     21h
.fail:  mov     ax, 4C01h
        int     21h

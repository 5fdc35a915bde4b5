; SCRDUMP FILE: saves the text buffer (8000 bytes from B800:0000, enough for
; 80 x 50 cells of character and attribute), the cursor row and column (2
; bytes), the columns on screen (a word, 0040:004A) and the rows less one (a
; byte, 0040:0084) into FILE, so that a test can read what a user would see
; on any colour text screen.
        org     100h

SCREEN_SEGMENT  equ 0B800h
CELLS           equ 80 * 50
BIOS_DATA       equ 0040h

        call    tail_name               ; the file to write

        mov     ah, 03h                 ; cursor of page 0
        xor     bh, bh
        push    dx
        int     10h
        mov     [cursor], dh
        mov     [cursor + 1], dl
        pop     dx

        push    ds
        mov     ax, BIOS_DATA
        mov     ds, ax
        mov     ax, [4Ah]
        mov     bl, [84h]
        pop     ds
        mov     [columns], ax
        mov     [rows_less_one], bl

        push    ds
        mov     ax, SCREEN_SEGMENT
        mov     ds, ax
        xor     si, si
        mov     di, screen
        mov     cx, CELLS
        cld
        rep     movsw
        pop     ds

        mov     ah, 3Ch                 ; create
        xor     cx, cx
        int     21h
        jc      .fail
        mov     bx, ax
        mov     ah, 40h                 ; write
        mov     cx, CELLS * 2 + 5
        mov     dx, screen
        int     21h
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h
.fail:  mov     ax, 4C01h
        int     21h

%include "tail_name.inc"

        section .bss
screen: resb    CELLS * 2
cursor: resb    2
columns: resb   2
rows_less_one: resb 1

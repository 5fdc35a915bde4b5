; FREEMEM: writes the size of the block DOS gave it, which is the largest
; block of free conventional memory, in paragraphs, as four hexadecimal
; digits to standard output. A .COM program gets that block, as the program
; started after it would.
        org     100h

        mov     bx, [2]             ; the PSP's first segment past the block
        mov     ax, cs
        sub     bx, ax
        mov     cx, 4
.next:  rol     bx, 4
        mov     dl, bl
        and     dl, 0Fh
        add     dl, '0'
        cmp     dl, '9'
        jbe     .out
        add     dl, 'A' - '0' - 10
.out:   mov     ah, 02h
        int     21h
        loop    .next
        ret

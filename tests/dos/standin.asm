; A stand-in command interpreter for the DOS tests. Started as
; "STANDIN /C dir PATTERN > FILE", it writes into FILE a listing of the files
; matching PATTERN in the layout of the DOS 3 dir: four header lines, a line
; per file with the extension in columns 10 to 12, and a closing line. Where
; a file STANDIN.SHT exists it leaves FILE empty instead, as on a full disk.
        org     100h

TAIL            equ 81h
DTA_NAME        equ 1Eh

        cld
        mov     si, TAIL
        ; The pattern: the word after "dir".
        call    skip_blanks             ; "/C"
        call    skip_word
        call    skip_blanks             ; "dir"
        call    skip_word
        call    skip_blanks
        mov     [pattern], si
        call    skip_word
        mov     byte [si], 0
        inc     si
        ; The target: the word after ">".
.arrow: lodsb
        cmp     al, 0Dh
        je      fail
        cmp     al, '>'
        jne     .arrow
        call    skip_blanks
        mov     [target], si
        call    skip_word
        mov     byte [si], 0

        mov     ah, 3Ch                 ; create the target
        xor     cx, cx
        mov     dx, [target]
        int     21h
        jc      fail
        mov     [handle], ax

        mov     ax, 3D00h               ; the empty listing, when asked for
        mov     dx, short_flag
        int     21h
        jc      .full
        mov     bx, ax
        mov     ah, 3Eh
        int     21h
        jmp     done

.full:  mov     dx, header
        mov     cx, header_end - header
        call    write
        mov     ah, 1Ah                 ; the find buffer
        mov     dx, dta
        int     21h
        mov     ah, 4Eh
        xor     cx, cx
        mov     dx, [pattern]
        int     21h
        jc      .closing
.each:  call    file_line
        inc     word [count]
        mov     ah, 4Fh
        int     21h
        jnc     .each

.closing:
        ; The count, right-aligned to end in column 9.
        mov     ax, [count]
        mov     di, closing + 8
        mov     bx, 10
.digit: xor     dx, dx
        div     bx
        add     dl, '0'
        mov     [di], dl
        dec     di
        test    ax, ax
        jnz     .digit
        mov     dx, closing
        mov     cx, closing_end - closing
        call    write
done:   mov     bx, [handle]
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h
fail:   mov     ax, 4C01h
        int     21h

; One line: the base padded to 8, a blank, the extension padded to 3, the rest.
file_line:
        mov     si, dta + DTA_NAME
        mov     di, line
        mov     cx, 12
        mov     al, ' '
        rep     stosb
        mov     di, line
.base:  lodsb
        test    al, al
        jz      .write
        cmp     al, '.'
        je      .ext
        stosb
        jmp     .base
.ext:   mov     di, line + 9
.extc:  lodsb
        test    al, al
        jz      .write
        stosb
        jmp     .extc
.write: mov     dx, line
        mov     cx, line_end - line
        jmp     write

write:  mov     bx, [handle]
        mov     ah, 40h
        int     21h
        ret

skip_blanks:
        cmp     byte [si], ' '
        jne     .done
        inc     si
        jmp     skip_blanks
.done:  ret

skip_word:
        cmp     byte [si], ' '
        je      .done
        cmp     byte [si], 0Dh
        je      .done
        inc     si
        jmp     skip_word
.done:  ret

header:     db  0Dh, 0Ah, " Volume in drive C has no label", 0Dh, 0Ah
            db  " Directory of  C:\", 0Dh, 0Ah, 0Dh, 0Ah
header_end:
line:       db  "            ", "    123456  11-22-89  12:00p", 0Dh, 0Ah
line_end:
closing:    db  "         File(s)   1234567 bytes free", 0Dh, 0Ah
closing_end:
short_flag: db  "STANDIN.SHT", 0
count:      dw  0
handle:     dw  0
pattern:    dw  0
target:     dw  0
dta:        times 43 db 0

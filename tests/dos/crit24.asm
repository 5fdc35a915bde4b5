; CRIT24 F or CRIT24 N: stays resident and turns every later deletion
; (INT 21h 41h) into a critical error, as a write-protected disk does on a
; real PC, which DOSBox never raises itself. It calls INT 24h with the
; device code of a write-protected disk and, in AH, a write to the
; directory and what the handler may answer: with F fail, retry and ignore,
; with N retry and ignore alone. Where the handler answers fail, the
; deletion fails with error 53h (the one DOS gives for it) and the file
; stays; for any other answer it goes on as though ignored: DOS deletes it.
        org     100h

TAIL            equ 81h
DOS             equ 21h
CRITICAL        equ 24h
DELETE          equ 41h
WRITE           equ 01h             ; AH bit 0: a write
AREA_DIRECTORY  equ 04h             ; AH bits 1-2: 2, the directory
MAY_FAIL        equ 08h
MAY_RETRY       equ 10h
MAY_IGNORE      equ 20h
WRITE_PROTECTED equ 00h             ; the device code, in DI
DRIVE_C         equ 02h
ANSWER_FAIL     equ 03h
FAIL_ON_INT24   equ 53h

        jmp     install

old_dos:        dd 0
allowed:        db WRITE | AREA_DIRECTORY | MAY_RETRY | MAY_IGNORE

hook:   cmp     ah, DELETE
        je      .delete
.chain: jmp     far [cs:old_dos]
.delete:
        push    ax
        push    di
        mov     ah, [cs:allowed]
        mov     al, DRIVE_C
        mov     di, WRITE_PROTECTED
        int     CRITICAL
        pop     di
        cmp     al, ANSWER_FAIL
        pop     ax
        jne     .chain
        ; Failed: carry set and 53h, the caller's flags dropped for ours.
        mov     ax, FAIL_ON_INT24
        sti
        stc
        retf    2
resident_end:

install:
        mov     si, TAIL
.skip:  lodsb
        cmp     al, ' '
        je      .skip
        cmp     al, 'F'
        jne     .hook
        or      byte [allowed], MAY_FAIL
.hook:  mov     ax, 3500h | DOS     ; the vector DOS has
        int     DOS
        mov     [old_dos], bx
        mov     [old_dos + 2], es
        mov     dx, hook
        mov     ax, 2500h | DOS
        int     DOS
        mov     dx, (resident_end - $$ + 100h + 15) / 16
        mov     ax, 3100h           ; end and stay resident
        int     DOS

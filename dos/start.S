/* The program's entry and the interrupt handlers that must be plain 16-bit
   code. DOS starts an .EXE with DS and ES at the program segment prefix and
   CS:IP, SS:SP from the header; every segment register is set to the image's
   own segment here, so that C++ pointers (offsets in it) reach all data. */
    .code16
    .section .text.start, "ax"
    .global _start
_start:
    /* A file cut short into its own image (an interrupted download): DOS
       loads whatever part of the image the file holds and starts it, so the
       rest of the program is not there to run. Before anything else, with
       this code and the program segment prefix alone, the file's length
       (its path follows the environment strings, DOS 3 and later) is held
       to the length the header declares; a shorter file stops with 100 and
       the usual failure line. A file that cannot be opened or measured
       goes on: its own reads will fail where they would. */
    movw 0x2C, %ax              /* DS is the PSP: the environment's segment */
    movw %ax, %ds
    xorw %si, %si
1:  cmpb $0, (%si)              /* an empty string ends the environment */
    je 3f
2:  lodsb
    testb %al, %al
    jnz 2b
    jmp 1b
3:  cmpw $1, 1(%si)             /* the count of strings after it: the path */
    jb ImageWhole
    leaw 3(%si), %dx
    movw $0x3D00, %ax           /* open for reading */
    int $0x21
    jc ImageWhole
    movw %ax, %bx
    movw $0x4202, %ax           /* the position at the end: the length */
    xorw %cx, %cx
    xorw %dx, %dx
    int $0x21
    pushw %dx
    pushw %ax
    pushfw
    movb $0x3E, %ah             /* close */
    int $0x21
    popfw
    popl %eax
    jc ImageWhole
    cmpl $FileBytes, %eax
    jae ImageWhole
    movw %cs, %ax
    movw %ax, %ds
    movw $0x4000, %ax           /* the failure line on standard output */
    movw $1, %bx
    movw $ImageShortLineEnd - ImageShortLine, %cx
    movw $ImageShortLine, %dx
    int $0x21
    movw $0x4C64, %ax           /* and the end with code 100 */
    int $0x21
/* The place it names is the installer's own start, as on Linux. */
ImageShortLine:
    .ascii "Runtime error 100 at 0101:0001.\r\n"
ImageShortLineEnd:

ImageWhole:
    movw %cs, %ax
    cli
    movw %ax, %ss
    movl $StackTop, %esp        /* the upper half too: 32-bit addressing uses it */
    sti
    movw %es, %bx               /* the program segment prefix */
    movw %ax, %ds
    movw %ax, %es
    cld
    movl $BssStart, %edi
    movl $BssEnd, %ecx
    subl %edi, %ecx
    xorl %eax, %eax
    rep stosb
    movw %bx, ProgramSegmentPrefix
    xorl %ebp, %ebp
    xorl %eax, %eax             /* main(0, {nullptr}): a DOS program reads no arguments */
    movl $NoArguments, %edx
    calll main
    pushl %eax
    calll ReturnFromMain        /* never returns */

/* Ctrl-Break through the BIOS (INT 1Bh) and Ctrl-C noticed by DOS (INT 23h):
   only noted, and acted on by the next console call; an IRET from INT 23h
   lets DOS carry on. */
    .global BreakHandler
BreakHandler:
    movb $1, %cs:BreakSeen
    iret

/* A device error (INT 24h): the device's error number is kept and DOS is
   told to fail the call, so the user is never asked to abort or retry. */
    .global DeviceErrorHandler
DeviceErrorHandler:
    movw %di, %cs:DeviceErrorNumber
    movb $1, %cs:DeviceErrorSeen
    movb $3, %al
    iret

    .section .rodata
NoArguments:
    .long 0

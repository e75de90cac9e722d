/* The program's entry and the interrupt handlers that must be plain 16-bit
   code. DOS starts an .EXE with DS and ES at the program segment prefix and
   CS:IP, SS:SP from the header; every segment register is set to the image's
   own segment here, so that C++ pointers (offsets in it) reach all data. */
    .code16
    .section .text.start, "ax"
    .global _start
_start:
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

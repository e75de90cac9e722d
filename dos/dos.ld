/* One small-model DOS program: an MZ header of two paragraphs, then the
   image (code, constants, data), all linked at offset 0 of one segment that
   CS, DS and SS share, with the zeroed data and the stack behind the image in
   the memory the header asks for. The header declares exactly the image and
   no relocations, so DOS loads the image and never what is appended behind
   it, and asks for no more memory than the program uses, so that a program
   it starts finds the rest free. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

StackBytes = DEFINED(StackBytes) ? StackBytes : 16384;
HeaderBytes = 32;

SECTIONS {
  .header 0 : AT(0) {
    SHORT(0x5A4D)                                /* "MZ" */
    SHORT(FileBytes % 512)                       /* bytes in the last page */
    SHORT((FileBytes + 511) / 512)               /* pages of 512 bytes */
    SHORT(0)                                     /* relocations */
    SHORT(HeaderBytes / 16)                      /* header paragraphs */
    SHORT(ExtraParagraphs)                       /* least memory behind the image */
    SHORT(ExtraParagraphs)                       /* most memory behind the image */
    SHORT(0)                                     /* SS, relative to the image */
    SHORT(StackTop)                              /* SP */
    SHORT(0)                                     /* checksum */
    SHORT(_start)                                /* IP */
    SHORT(0)                                     /* CS, relative to the image */
    SHORT(0x1C)                                  /* relocation table offset */
    SHORT(0)                                     /* overlay */
    LONG(0)
  }
  .image 0 : AT(HeaderBytes) {
    *(.text.start)
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.data .data.*)
    . = ALIGN(16);
  }
  ImageEnd = .;
  FileBytes = HeaderBytes + ImageEnd;
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  .bss ImageEnd (NOLOAD) : {
    BssStart = .;
    *(.bss .bss.*) *(COMMON)
    BssEnd = .;
    . = ALIGN(16);
    . += StackBytes;
    StackTop = .;
  }
  ExtraParagraphs = (StackTop - ImageEnd + 15) / 16;
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(SIZEOF(.init_array) == 0, "no code may run before main: constants and zeroed data only")
ASSERT(StackTop <= 0xFFF0, "code, data and stack must share one 64 KB segment")

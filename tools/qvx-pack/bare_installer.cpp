// The bare installer program, carried inside qvx-pack so that a package can
// be built with nothing but this tool. The build names the program's file in
// QVX_BARE_INSTALLER and rebuilds this file whenever it changes.
#ifndef QVX_BARE_INSTALLER
#error "QVX_BARE_INSTALLER names the bare installer program to carry"
#endif

asm(".section .rodata.qvx_bare_installer,\"a\"\n"
    ".global qvx_bare_installer_start\n"
    ".global qvx_bare_installer_end\n"
    "qvx_bare_installer_start:\n"
    ".incbin \"" QVX_BARE_INSTALLER
    "\"\n"
    "qvx_bare_installer_end:\n"
    ".previous\n");

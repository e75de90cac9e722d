// The bare installer programs, carried inside qvx-pack so that a package can
// be built with nothing but this tool: the Linux program and the DOS ones
// (one of them with the decoder of compressed payloads). The
// build names their files in QVX_BARE_INSTALLER and QVX_BARE_DOS_INSTALLER
// and rebuilds this file whenever one changes.
#ifndef QVX_BARE_INSTALLER
#error "QVX_BARE_INSTALLER names the bare installer program to carry"
#endif
#ifndef QVX_BARE_DOS_INSTALLER
#error "QVX_BARE_DOS_INSTALLER names the bare DOS installer program to carry"
#endif
#ifndef QVX_BARE_DOS_INFLATING_INSTALLER
#error "QVX_BARE_DOS_INFLATING_INSTALLER names the DOS installer program with the decoder"
#endif

asm(".section .rodata.qvx_bare_installer,\"a\"\n"
    ".global qvx_bare_installer_start\n"
    ".global qvx_bare_installer_end\n"
    "qvx_bare_installer_start:\n"
    ".incbin \"" QVX_BARE_INSTALLER
    "\"\n"
    "qvx_bare_installer_end:\n"
    ".global qvx_bare_dos_installer_start\n"
    ".global qvx_bare_dos_installer_end\n"
    "qvx_bare_dos_installer_start:\n"
    ".incbin \"" QVX_BARE_DOS_INSTALLER
    "\"\n"
    "qvx_bare_dos_installer_end:\n"
    ".global qvx_bare_dos_inflating_installer_start\n"
    ".global qvx_bare_dos_inflating_installer_end\n"
    "qvx_bare_dos_inflating_installer_start:\n"
    ".incbin \"" QVX_BARE_DOS_INFLATING_INSTALLER
    "\"\n"
    "qvx_bare_dos_inflating_installer_end:\n"
    ".previous\n");

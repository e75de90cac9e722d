# The 16-bit DOS build: Debian's own g++ generating real-mode code for a 386
# or later (-m16), without a C library, linked by binutils' ld with our
# script into one small-model MZ .EXE. The main build configures it in
# build/dos (see dos/dos.cmake).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
# Nothing can be linked before our own start-up code and script exist.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(QVX_DOS ON)

# The code generation of every DOS object, also given to the link, where the
# whole program is optimised as one (CMakeLists.txt adds them, so that a
# change here needs no new configuration). -msoft-float: no floating-point
# instruction, since a 386 may have no 387; the one double the installer
# holds is only ever copied and read bit by bit. -fno-threadsafe-statics: one
# thread, and no C++ runtime to guard statics. The rest makes the code small,
# which is what counts in 64 KB: arguments in registers (every routine here is
# ours, so the convention is too), no stack alignment beyond the 386's own, no
# frame pointer, and no inlining of a routine just because it is called once,
# which in 16-bit code costs more in register spills than the call saves.
# ESI and EDI are the callers' to keep (every routine, the assembly too, is
# built with this convention): most routines here use them, and the pushes and
# pops that save them, each with its 32-bit prefix, cost more than the few
# callers that keep a value across a call. No loop optimisation: its copies of
# loop headers and induction variables grow the code; the loops that move
# bytes are rep movsb already. Constants and data aligned as their types ask,
# not to 32 bytes for vector loads a 386 does not have. No hoisting of code
# that both ways of a branch share and no shrink-wrapping of the register
# saves: here both make more code, and the copies run as fast without them.
set(QVX_DOS_FLAGS
    -m16 -march=i386 -ffreestanding -fno-pic -fno-asynchronous-unwind-tables -fno-stack-protector -msoft-float
    -fno-threadsafe-statics -ffunction-sections -fdata-sections -mregparm=3 -mpreferred-stack-boundary=2
    -fomit-frame-pointer -fno-inline-functions-called-once -fcall-used-esi -fcall-used-edi -fno-tree-loop-optimize
    -malign-data=abi -fno-code-hoisting -fno-shrink-wrap -flto)
set(CMAKE_C_FLAGS_INIT "-m16 -march=i386 -ffreestanding")
set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386 -ffreestanding")
set(CMAKE_ASM_FLAGS_INIT "-m16")
# Archives of link-time-optimised objects need the compiler's own archiver.
set(CMAKE_AR gcc-ar)
set(CMAKE_RANLIB gcc-ranlib)
set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qc <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_FINISH "<CMAKE_RANLIB> <TARGET>")

# The compiler driver runs binutils' ld (-m elf_i386 for -m16) with our
# script; the libraries in one group, since a program names the DOS platform
# (qvx_dos_program) before the libraries of its own that call it.
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> -nostdlib -static -Wl,--gc-sections \
-Wl,-T,${CMAKE_CURRENT_LIST_DIR}/dos.ld <LINK_FLAGS> <OBJECTS> -o <TARGET> -Wl,--start-group <LINK_LIBRARIES> -Wl,--end-group")

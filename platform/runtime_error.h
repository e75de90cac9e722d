// The one rule for a failed operation: a file service leaves its error code
// pending; the caller checks it at once, and a code other than 0 stops the
// program with "Runtime error NNN at XXXX:YYYY." and the code as exit code.
#pragma once

#include <cstdint>

namespace qvx {

// Names the place of a checked call in the failure message: Unit is a number
// per source file, Place a number per call site in it. Stable across builds,
// unlike a memory address.
//   installer 01xx, extract 02xx, screen 03xx, platform 04xx, viewer 05xx.
// A file that checks writes its number once and its places as a table, and
// each call names its place:
//   constexpr uint16_t Unit = 0x0203;
//   enum Place : uint16_t { OpenArchive = 1, ... };
//   CheckIo({Unit, OpenArchive});
struct CallSite {
  uint16_t Unit;
  uint16_t Place;
};

// Error codes of the file, directory and process services.
enum DosError : uint16_t {
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,  // a file that is not open
  InvalidDrive = 15,
  NotSameDevice = 17,
  NoMoreFiles = 18,  // a directory search found nothing (more)
  ShortRead = 100,
  ShortWrite = 101,
  WriteProtected = 150,
  DataError = 154,  // DOS's critical error 4, a CRC that does not match
  DriveNotReady = 152,
  WriteFault = 160,
  ReadFault = 161,
};

// The pending code, 0 when none. Both platforms keep it in this one place, so
// that the check after every call is a test of one variable in the caller.
extern uint16_t PendingIoError;

// Sets the pending code (the first failure since the last check wins).
void SetIoError(uint16_t code);
// Returns the pending code and clears it.
uint16_t TakeIoResult();

// The rule of the pending code, which each platform's SetIoError and
// TakeIoResult keep and add to what they note of a failure: the first code
// since the last check wins, a code of 0 sets nothing, and taking the code
// clears it. True when code became the pending one.
inline bool PendIoError(uint16_t code) {
  if (PendingIoError != 0 || code == 0) return false;
  PendingIoError = code;
  return true;
}
inline uint16_t ClearIoError() {
  uint16_t code = PendingIoError;
  PendingIoError = 0;
  return code;
}
// Writes the failure message to standard output and ends with code.
[[noreturn]] void RuntimeErrorStop(uint16_t code, CallSite site);
// Stops the program when a code is pending.
inline void CheckIo(CallSite site) {
  if (PendingIoError != 0) [[unlikely]]
    RuntimeErrorStop(PendingIoError, site);
}

// The place of the last write call checked. A platform that answers a write
// before its bytes reach the disk, and fails to write them later (at the
// close), stops at this place: where the program would have stopped had the
// write gone out at once.
extern CallSite LastWriteSite;
// CheckIo after a call that writes to a file.
inline void CheckWrite(CallSite site) {
  LastWriteSite = site;
  CheckIo(site);
}

// The failure message of both platforms: "Runtime error NNN at XXXX:YYYY."
// and CR LF, the code in three decimal digits, the call site in upper-case
// hexadecimal. Returns its length; out holds at least that many bytes.
constexpr int RuntimeErrorMessageLength = 33;
int FormatRuntimeErrorMessage(uint16_t code, CallSite site, char* out);

}  // namespace qvx

// Placeholder file services until they land.
#include "platform/files.h"

#include "platform/runtime_error.h"

namespace qvx {

// Opening fails with 2 and creating with 5, both left pending, and no file object is touched, so a
// new one keeps Handle at -1. The other calls set no error and describe an empty file.
void OpenRecordFile(RecordFile&, const FileName&, uint16_t) { SetIoError(2); }
void CreateRecordFile(RecordFile&, const FileName&, uint16_t) { SetIoError(5); }
void SeekRecord(RecordFile&, int32_t) {}
int32_t RecordCount(RecordFile&) { return 0; }
int32_t RecordPosition(RecordFile&) { return 0; }
bool RecordFileAtEnd(RecordFile&) { return true; }
void ReadRecords(RecordFile&, void*, int32_t, int32_t* got) {
  // A count of 0 ends a loop that copies until nothing more comes.
  if (got) *got = 0;
}
void WriteRecords(RecordFile&, const void*, int32_t) {}
void CloseFile(RecordFile&) {}
void EraseFile(RecordFile&) {}
void RenameFile(RecordFile&, const FileName&) {}
void OpenCharFile(CharFile&, const FileName&) { SetIoError(2); }
void CreateCharFile(CharFile&, const FileName&) { SetIoError(5); }
uint8_t ReadChar(CharFile&) { return 26; }
void WriteChar(CharFile&, uint8_t) {}
void CloseFile(CharFile&) {}
void EraseFile(CharFile&) {}

}  // namespace qvx

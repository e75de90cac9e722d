// A DOS program that stands in for the information viewer in the DOS tests:
// it writes VIEWER.RAN into its current directory, holding that directory, so
// a test can tell that the installer started it and where.
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/platform_start.h"
#include "platform/process.h"

int main() {
  qvx::StartPlatform();
  qvx::CharFile mark;
  qvx::CreateCharFile(mark, qvx::FileName("VIEWER.RAN"));
  qvx::String directory = qvx::CurrentDirectory();
  for (int i = 0; i < directory.Size(); ++i) qvx::WriteChar(mark, directory[i]);
  qvx::CloseFile(mark);
  qvx::EndProgram(0);
}

// The sample package's information viewer, for now a program that says what
// it is and waits for a key.
#include "platform/console.h"
#include "platform/machine.h"
#include "platform/process.h"

int main() {
  qvx::StartMachine();
  qvx::SetForeground(15);
  qvx::SetBackground(0);
  qvx::ClearScreen();
  qvx::ConsoleWrite("QVX-INFO: the information viewer of the QVX sample package.");
  qvx::ConsoleNewLine();
  qvx::ConsoleWrite("Press any key to leave.");
  while (!qvx::KeyWaiting()) {
  }
  qvx::TakeKey();
  qvx::EndProgram(0);
}

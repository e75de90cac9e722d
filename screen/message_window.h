// The five lines of the message window, shared by the entry lines and the
// final message.
#pragma once

#include "installer/package/picture_layout.h"
#include "platform/text.h"

namespace qvx {

constexpr int MessageSlots = MessageWindow.Height;
constexpr int MessageLineCapacity = 78;

// Slot k (1 to 5) is MessageLines[k - 1], shown on row k of the window.
extern Text<MessageLineCapacity> MessageLines[MessageSlots];
// The slot, 1 to 5, that the next line is stored in.
extern uint8_t NextLineSlot;

// Writes all five slots, each fitted to the window's width of 32 cells.
void RedrawMessageWindow();
// Every slot takes the text of the one below it; slot 5 keeps its own until
// the caller replaces it.
void ScrollMessageLines();

}  // namespace qvx

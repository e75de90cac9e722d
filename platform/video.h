// Hardware reached directly: text video memory at B800h:0000, the video BIOS
// cursor-type service and the VGA ports.
#pragma once

#include <cstdint>

namespace qvx {

// The colour text page: 80 columns by 25 rows of cells, two bytes each.
constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;
constexpr int VideoBytes = ScreenColumns * ScreenRows * 2;  // 4000

// The 4000 bytes of the colour text page, cells row by row (character, then
// attribute). Writing here leaves the cursor and TextAttribute alone.
uint8_t* TextVideoMemory();

// Interrupt 10h function 01h: CH = start scan line (bit 5 hides the cursor),
// CL = end scan line.
void SetCursorType(uint8_t start, uint8_t end);

// 8-bit port accesses. The installer uses 3C7h (DAC read index), 3C8h (DAC
// write index), 3C9h (DAC data, three accesses per entry, six bits each) and
// 3DAh (bit 3 set during vertical retrace, 70 times a second).
uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);

}  // namespace qvx

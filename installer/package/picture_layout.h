// Where the installer draws into its screen picture, and what every picture
// must hold there so that the drawing fits: the six stage markers with their
// labels, the message window with its prompts, the header row and the row of
// the destination field and the progress bar. The presentation draws at these
// places, and qvx-pack and qvx-art check a picture against the regions below.
#pragma once

#include <cstdint>

#include "platform/video.h"

namespace qvx {

// A cell, (column, row) counted from 1 at the top left of the 80x25 screen.
struct ScreenCell {
  uint8_t Column;
  uint8_t Row;
};

// A rectangle of cells.
struct ScreenArea {
  uint8_t Column, Row;  // the top left cell
  uint8_t Width, Height;

  constexpr int LastColumn() const { return Column + Width - 1; }
  constexpr int LastRow() const { return Row + Height - 1; }
  constexpr bool Holds(const ScreenArea& inner) const {
    return inner.Column >= Column && inner.LastColumn() <= LastColumn() && inner.Row >= Row &&
           inner.LastRow() <= LastRow();
  }
};

// The picture fills the text page.
constexpr int PictureColumns = ScreenColumns;
constexpr int PictureRows = ScreenRows;
constexpr uint8_t BlinkBit = 0x80;  // of an attribute; no cell of a picture has it

// The stage markers: character 254, red on black (04h) while the stage is
// pending, as the picture shows it; a space in 04h right of it and the label
// in magenta on black (05h) from two columns right of it. The installer
// recolours only the marker cell.
enum Stage : uint8_t {
  UserInput,
  Validation,
  PathCreation,
  UnpackingFiles,
  ErasingTemp,
  AllDone,
  StageCount
};

struct StageMarker {
  uint8_t Column, Row;  // of the marker cell
  const char* Label;
};

// clang-format off
inline constexpr StageMarker StageMarkers[StageCount] = {
  // column row  label
  {40,      10,  "user input"},
  {60,      10,  "validation"},
  {40,      11,  "path creation"},
  {60,      11,  "unpacking files"},
  {40,      12,  "erasing temp"},
  {60,      12,  "done!"},
};
// clang-format on

constexpr uint8_t MarkerCharacter = 254;
constexpr uint8_t PendingMarkerAttribute = 0x04;  // red on black, also the gap's
constexpr uint8_t StageLabelAttribute = 0x05;     // magenta on black
// Foreground colours a marker is drawn in, on background 0, once its stage
// runs and once it is done.
constexpr uint8_t ActiveMarkerColour = 28;  // blinking light red
constexpr uint8_t DoneMarkerColour = 12;    // light red
constexpr uint8_t MarkerBackground = 0;

// The regions the installer writes text into are blank in the picture: spaces
// in white on black.
constexpr uint8_t BlankAttribute = 0x0F;

// The message window: five lines written from column 47, 32 cells each, with
// a red '>' prompt in column 45 of each row; the picture keeps columns 46 to
// 80 of those rows blank. The release banner writes its lines there first.
inline constexpr ScreenArea MessageWindow = {47, 14, 32, 5};
inline constexpr ScreenArea MessagePrompts = {45, MessageWindow.Row, 1, MessageWindow.Height};
inline constexpr ScreenArea MessageWindowBlank = {46, MessageWindow.Row, 35, MessageWindow.Height};
constexpr uint8_t PromptCharacter = '>';
constexpr uint8_t PromptAttribute = 0x04;  // red on black

// Rows 7 and 8 from column 36 are blank in the picture: the header label on
// row 7 ("destination", later "progress"), and on row 8 the destination
// field, later the progress bar with its percentage frame "[...%]" and the
// percentage written over the frame's dots.
inline constexpr ScreenArea HeaderRowsBlank = {36, 7, 45, 2};
inline constexpr ScreenCell HeaderLabel = {38, 7};
inline constexpr ScreenArea DestinationField = {37, 8, 43, 1};
// The destination field draws its empty cells as light shade (176) in grey
// and the typed text, shown as typed, in white, both on red.
constexpr uint8_t DestinationFillCharacter = 176;
constexpr uint8_t DestinationFillColour = 7;
constexpr uint8_t DestinationTextColour = 15;
constexpr uint8_t DestinationBackground = 4;
constexpr uint8_t DestinationEcho = 1;  // 0 would show each character as 254
inline constexpr ScreenArea ProgressBar = {43, 8, 25, 1};
inline constexpr ScreenArea PercentFrame = {68, 8, 6, 1};
inline constexpr ScreenArea Percentage = {69, 8, 3, 1};

static_assert(MessageWindowBlank.Holds(MessageWindow) && MessageWindowBlank.LastColumn() == PictureColumns);
static_assert(HeaderRowsBlank.Holds(DestinationField) && HeaderRowsBlank.Holds(ProgressBar));
static_assert(PercentFrame.Column == ProgressBar.LastColumn() + 1 && HeaderRowsBlank.Holds(PercentFrame));
static_assert(PercentFrame.Holds(Percentage) && HeaderRowsBlank.LastColumn() == PictureColumns);

// A region of the picture that the installer relies on, with what each of its
// cells must hold: one character throughout, or a text along its one row.
enum class RegionKind : uint8_t { Marker, MarkerGap, StageLabel, Prompts, WindowBlank, HeaderBlank };

struct PictureRegion {
  RegionKind Kind;
  Stage Of;  // for the three kinds of a stage
  ScreenArea Area;
  uint8_t Character;  // when Text is null
  const char* Text;
  uint8_t Attribute;

  constexpr uint8_t CharacterAt(int column) const {
    return Text ? static_cast<uint8_t>(Text[column - Area.Column]) : Character;
  }
};

constexpr int PictureRegionCount = 3 * StageCount + 3;

struct PictureRegionTable {
  PictureRegion Regions[PictureRegionCount];

  constexpr const PictureRegion* begin() const { return Regions; }
  constexpr const PictureRegion* end() const { return Regions + PictureRegionCount; }
};

constexpr uint8_t LabelWidth(const char* label) {
  uint8_t n = 0;
  while (label[n]) ++n;
  return n;
}

// Cells of a marker's row, from offset columns right of the marker.
constexpr ScreenArea StageCells(const StageMarker& m, int offset, uint8_t width) {
  return {static_cast<uint8_t>(m.Column + offset), m.Row, width, 1};
}

constexpr PictureRegion Filled(RegionKind kind, Stage of, ScreenArea cells, uint8_t character,
                               uint8_t attribute) {
  return {kind, of, cells, character, nullptr, attribute};
}

constexpr PictureRegion Labelled(Stage of) {
  const StageMarker& m = StageMarkers[of];
  ScreenArea cells = StageCells(m, 2, LabelWidth(m.Label));
  return {RegionKind::StageLabel, of, cells, 0, m.Label, StageLabelAttribute};
}

// Each stage's marker, gap and label in the order of the stages, then the
// prompts, the message window and the header rows.
inline constexpr PictureRegionTable PictureRegions = [] {
  using enum RegionKind;
  PictureRegionTable t{};
  int n = 0;
  for (int s = 0; s < StageCount; ++s) {
    const StageMarker& m = StageMarkers[s];
    auto stage = static_cast<Stage>(s);
    t.Regions[n++] = Filled(Marker, stage, StageCells(m, 0, 1), MarkerCharacter, PendingMarkerAttribute);
    t.Regions[n++] = Filled(MarkerGap, stage, StageCells(m, 1, 1), ' ', PendingMarkerAttribute);
    t.Regions[n++] = Labelled(stage);
  }
  t.Regions[n++] = Filled(Prompts, StageCount, MessagePrompts, PromptCharacter, PromptAttribute);
  t.Regions[n++] = Filled(WindowBlank, StageCount, MessageWindowBlank, ' ', BlankAttribute);
  t.Regions[n++] = Filled(HeaderBlank, StageCount, HeaderRowsBlank, ' ', BlankAttribute);
  return t;
}();

}  // namespace qvx

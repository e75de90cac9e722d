#include "platform/key_decoder.h"

#include "platform/cp437.h"

namespace qvx {

namespace {

// Scan codes of the keys that reach the program as code 0 and a scan code.
enum Scan : uint8_t {
  ShiftTab = 0x0F,
  F1 = 0x3B,  // F1 to F10 are 3Bh to 44h
  Home = 0x47,
  Up = 0x48,
  PageUp = 0x49,
  Left = 0x4B,
  Right = 0x4D,
  End = 0x4F,
  Down = 0x50,
  PageDown = 0x51,
  Insert = 0x52,
  Delete = 0x53,
  F11 = 0x85,
  F12 = 0x86,
};

// clang-format off
// Scan codes of the letter keys, A to Z, as Alt+letter gives them.
constexpr uint8_t LetterScan[26] = {
  // A     B     C     D     E     F     G     H     I     J     K     L     M
  0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
  // N     O     P     Q     R     S     T     U     V     W     X     Y     Z
  0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// The key that the "n" of the CSI n ~ forms (xterm, VT220, rxvt) names, by n;
// 0 where n names none.
constexpr uint8_t TildeKeys[] = {
  // 0   1     2       3       4    5       6         7     8    9  10
     0,  Home, Insert, Delete, End, PageUp, PageDown, Home, End, 0, 0,
  // 11  12      13      14      15      16 17      18      19      20      21
     F1, F1 + 1, F1 + 2, F1 + 3, F1 + 4, 0, F1 + 5, F1 + 6, F1 + 7, F1 + 8, F1 + 9,
  // 22  23   24
     0,  F11, F12,
};
// clang-format on

constexpr uint16_t PasteBegins = 200;  // CSI 200 ~ ... CSI 201 ~ frames a bracketed paste
constexpr uint16_t PasteEnds = 201;
constexpr uint8_t PasteEnd[] = {0x1B, '[', '2', '0', '1', '~'};
constexpr uint8_t PasteEndLength = sizeof PasteEnd;

// Not inlined: each key added in place costs more than the call.
[[gnu::noinline]] void AddKey(KeyDecoder::Keys& out, uint8_t code, uint8_t scan) {
  out.Add(BiosKey{code, scan});
}
void AddCharacter(KeyDecoder::Keys& out, uint8_t code) { AddKey(out, code, 0); }
void AddExtended(KeyDecoder::Keys& out, uint8_t scan) { AddKey(out, 0, scan); }

// The scan code that the final byte of a cursor-key sequence names (CSI and
// SS3 share them), or 0.
uint8_t CursorKeyScan(uint8_t final) {
  switch (final) {
    case 'A':
      return Up;
    case 'B':
      return Down;
    case 'C':
      return Right;
    case 'D':
      return Left;
    case 'H':
      return Home;
    case 'F':
      return End;
    case 'P':
      return F1;
    case 'Q':
      return F1 + 1;
    case 'R':
      return F1 + 2;
    case 'S':
      return F1 + 3;
    default:
      return 0;
  }
}

// The scan code of Alt with the key of this byte, or 0 when the BIOS has none.
uint8_t AltScan(uint8_t byte) {
  auto lower = static_cast<uint8_t>(byte | 0x20);  // a letter either way
  if (lower >= 'a' && lower <= 'z') return LetterScan[lower - 'a'];
  if (byte >= '1' && byte <= '9') return static_cast<uint8_t>(0x78 + (byte - '1'));
  if (byte == '0') return 0x81;
  if (byte == '-') return 0x82;
  if (byte == '=') return 0x83;
  return 0;
}

}  // namespace

KeyDecoder::Keys KeyDecoder::Feed(uint8_t byte, uint64_t now) {
  Keys out;
  Feed(byte, out);
  // Every byte moves on from a lone Escape, so one held now came with this byte.
  if (At == State::Escape) EscapeSince = now;
  return out;
}

void KeyDecoder::Feed(uint8_t byte, Keys& out) {
  if (Pasting)
    PasteByte(byte, out);
  else if (At == State::Ground)
    Ground(byte, out);
  else
    Sequence(byte, out);
}

KeyDecoder::Keys KeyDecoder::Timeout(uint64_t now) {
  Keys out;
  if (At != State::Ground && now - EscapeSince >= EscapeTimeout) Settle(out);
  return out;
}

KeyDecoder::Keys KeyDecoder::Finish() {
  Keys out;
  Finish(out);
  return out;
}

void KeyDecoder::Finish(Keys& out) {
  if (At != State::Ground) Settle(out);
  // A paste cut off before its end marker still types what it held.
  TypeHeldMarker(out);
  Pasting = false;
  Utf8.Reset();
}

void KeyDecoder::Ground(uint8_t byte, Keys& out) {
  if (byte == 0x1B) {
    AfterCr = false;
    Utf8.Reset();
    At = State::Escape;
    ParamCount = 0;
    ParamsOverflow = false;
    return;
  }
  Text(byte, out);
}

// A byte that stands for itself: a character, Enter, Backspace, a control key.
void KeyDecoder::Text(uint8_t byte, Keys& out) {
  if (Utf8.Within() && TakeUtf8(byte, out)) return;
  bool afterCr = AfterCr;
  AfterCr = byte == 0x0D;
  if (byte >= 0x80) {
    TakeUtf8(byte, out);
    return;
  }
  switch (byte) {
    case 0x0A:
      if (!afterCr) AddCharacter(out, 13);
      return;
    case 0x7F:
      AddCharacter(out, 8);
      return;  // terminals send DEL for Backspace
    case 0x00:
      AddExtended(out, 0x03);
      return;  // Ctrl-2 (Ctrl-@) is a two-code key
    default:
      AddCharacter(out, byte);
      return;
  }
}

// A character cut short is dropped, and so are bytes that are no UTF-8.
bool KeyDecoder::TakeUtf8(uint8_t byte, Keys& out) {
  if (!Utf8.Take(byte)) return true;
  if (Utf8.CutShort()) return false;
  // Neither a surrogate nor a value past 10FFFFh has a code page 437 code.
  if (!Utf8.ShortestMultiByteForm()) return true;
  int code = Cp437FromUnicode(Utf8.CodePoint());
  if (code >= 0) AddCharacter(out, static_cast<uint8_t>(code));
  return true;
}

// Only ever called outside the ground state.
void KeyDecoder::Sequence(uint8_t byte, Keys& out) {
  if (At == State::Escape) {
    AfterEscape(byte, out);
    return;
  }
  if (At == State::LinuxFunction ? InLinuxFunction(byte, out) : InSequence(byte, out)) return;
  // A byte that cannot be part of a sequence ends it unfinished; the sequence
  // names no key, and the byte counts on its own.
  At = State::Ground;
  Ground(byte, out);
}

void KeyDecoder::AfterEscape(uint8_t byte, Keys& out) {
  if (byte == '[') {
    At = State::Csi;
    return;
  }
  if (byte == 'O') {
    At = State::Ss3;
    return;
  }
  At = State::Ground;
  if (uint8_t scan = AltScan(byte)) {
    AddExtended(out, scan);
    return;
  }
  // Nothing continues: the Escape was a key of its own, and so is this byte.
  AddCharacter(out, 27);
  Ground(byte, out);
}

bool KeyDecoder::InSequence(uint8_t byte, Keys& out) {
  if (At == State::Csi && ParamCount == 0 && !ParamsOverflow && byte == '[') {
    At = State::LinuxFunction;
    return true;
  }
  if (byte >= 0x20 && byte <= 0x3F) {
    if (ParamCount < SequenceMax)
      Params[ParamCount++] = byte;
    else
      ParamsOverflow = true;
    return true;
  }
  if (byte < 0x40 || byte > 0x7E) return false;
  // The final byte: a sequence too long to hold names no key.
  State was = At;
  At = State::Ground;
  if (ParamsOverflow) return true;
  if (was == State::Csi)
    FinishCsi(byte, out);
  else
    FinishSs3(byte, out);
  return true;
}

bool KeyDecoder::InLinuxFunction(uint8_t byte, Keys& out) {
  // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
  if (byte < 0x20 || byte > 0x7E) return false;
  At = State::Ground;
  if (byte >= 'A' && byte <= 'E') AddExtended(out, static_cast<uint8_t>(F1 + (byte - 'A')));
  return true;
}

void KeyDecoder::FinishCsi(uint8_t final, Keys& out) {
  // The first parameter; modifiers after a ';' (Shift, Ctrl, Alt) are not
  // told apart, so Ctrl+Right is Right. Replies that begin with a private
  // marker or carry intermediates are not keys.
  uint16_t number = 0;
  for (int i = 0; i < ParamCount; ++i) {
    uint8_t p = Params[i];
    if (p == ';') break;
    if (p < '0' || p > '9') return;
    if (number < 1000) number = static_cast<uint16_t>(number * 10 + (p - '0'));
  }
  if (final == '~') {
    if (number == PasteBegins) {
      Pasting = true;
      PasteMatch = 0;
      return;
    }
    if (number == PasteEnds) return;
    if (number < sizeof TildeKeys && TildeKeys[number]) AddExtended(out, TildeKeys[number]);
    return;
  }
  if (final == 'Z') {
    AddExtended(out, ShiftTab);
    return;
  }
  if (uint8_t scan = CursorKeyScan(final)) AddExtended(out, scan);
}

void KeyDecoder::FinishSs3(uint8_t final, Keys& out) {
  if (final == 'M') {  // Enter on the keypad in application mode
    AddCharacter(out, 13);
    return;
  }
  if (uint8_t scan = CursorKeyScan(final)) AddExtended(out, scan);
}

void KeyDecoder::Settle(Keys& out) {
  State was = At;
  At = State::Ground;
  if (was == State::Escape) {
    AddCharacter(out, 27);
  } else if (ParamCount == 0 && !ParamsOverflow) {
    // Alt+[ and Alt+O start sequences of their own; alone, they were the keys.
    if (was == State::Csi) AddExtended(out, 0x1A);
    if (was == State::Ss3) AddExtended(out, LetterScan['O' - 'A']);
  }
}

// Only a paste holds bytes of its end marker.
void KeyDecoder::TypeHeldMarker(Keys& out) {
  for (uint8_t i = 0; i < PasteMatch; ++i) Text(PasteEnd[i], out);
  PasteMatch = 0;
}

void KeyDecoder::PasteByte(uint8_t byte, Keys& out) {
  if (byte == PasteEnd[PasteMatch]) {
    if (++PasteMatch == PasteEndLength) {
      Pasting = false;
      PasteMatch = 0;
    }
    return;
  }
  // What looked like the end marker was text after all.
  TypeHeldMarker(out);
  if (byte == PasteEnd[0]) {
    PasteMatch = 1;
    return;
  }
  Text(byte, out);
}

}  // namespace qvx

// The two ways the installer waits on the keyboard, for tests of what keys
// reach which wait: the destination field's poll loop and the wait for any
// key.
#pragma once

#include <cstdint>
#include <string>

namespace qvx::testing {

// Polls as the field does: takes every waiting key, and returns once Enter
// (13) has been taken and a poll finds no key. Returns the codes taken,
// Enter included; echo writes each one to the console as it comes.
std::string PollLikeTheField(bool echo = false);

// Polls until a key waits, then takes one code.
uint8_t WaitForAnyKey();

}  // namespace qvx::testing

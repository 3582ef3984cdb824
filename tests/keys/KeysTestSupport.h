#pragma once

#include "keys/KeyModifiers.h"

namespace lumora::keys_test {

// The file's names: cmd is Ctrl, ctrl is Super, opt is Alt.
inline constexpr KeyModifiers kCmd = KeyModifiers::command();
inline constexpr KeyModifiers kCtl = KeyModifiers::control();
inline constexpr KeyModifiers kOpt = KeyModifiers::option();
inline constexpr KeyModifiers kShf = KeyModifiers::shift();

}  // namespace lumora::keys_test

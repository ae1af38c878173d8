#pragma once
// Qt key events to the toolkit's keys. The physical right Alt key arrives as Alt_R on some
// layouts and as AltGr (ISO_Level3_Shift) on European ones; either way it is reported as
// both RightAlt and AltGr, so a combination written for one works on every layout.
#include <vector>

#include "platform/Keyboard.h"

namespace tally {

// `qtKey` is a Qt::Key; `nativeVirtualKey` the X11 keysym (0 when unknown), which tells the
// left and right modifiers apart.
std::vector<Key> KeysFromQt(int qtKey, unsigned nativeVirtualKey);

}  // namespace tally

/*
 * Translates one Qt key code into toolkit keys: letters by offset, the rest through a switch that
 * consults the native keysym only for Alt, Shift and Control.
 */
#include "platform/qt/QtKeys.h"

#include <Qt>

namespace tally {

namespace {

// X11 keysyms of the right-hand modifiers.
constexpr unsigned kShiftR = 0xffe2, kControlR = 0xffe4, kAltR = 0xffea, kLevel3Shift = 0xfe03;

}  // namespace

std::vector<Key> KeysFromQt(int qtKey, unsigned native) {
    // Needs Key::A to Key::Z to be consecutive, as Qt's letters are: Qt::Key_C is Key_A + 2, so it
    // becomes Key::A + 2.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return {static_cast<Key>(static_cast<int>(Key::A) + (qtKey - Qt::Key_A))};
    switch (qtKey) {
        case Qt::Key_AltGr:
            return {Key::RightAlt, Key::AltGr};
        case Qt::Key_Alt:
            if (native == kAltR || native == kLevel3Shift) return {Key::RightAlt, Key::AltGr};
            return {Key::LeftAlt};
        case Qt::Key_Shift:
            // An unknown keysym (0) matches no right-hand constant, so it counts as the left key;
            // Control and Alt do likewise.
            return {native == kShiftR ? Key::RightShift : Key::LeftShift};
        case Qt::Key_Control:
            return {native == kControlR ? Key::RightControl : Key::LeftControl};
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return {Key::Enter};
        case Qt::Key_Escape:
            return {Key::Escape};
        case Qt::Key_Backspace:
            return {Key::Backspace};
        case Qt::Key_Delete:
            return {Key::Delete};
        case Qt::Key_Left:
            return {Key::Left};
        case Qt::Key_Right:
            return {Key::Right};
        case Qt::Key_Home:
            return {Key::Home};
        case Qt::Key_End:
            return {Key::End};
        case Qt::Key_Tab:
            return {Key::Tab};
        case Qt::Key_Space:
            return {Key::Space};
        default:
            // Unmapped keys, digits among them, give an empty list, so callers can't assume a
            // first element.
            return {};
    }
}

}  // namespace tally

// Key presses, mouse clicks and drop-down picks handed to the toolkit as if
// they came from the display, without moving the display's real pointer or
// keyboard focus: the event takes the toolkit's whole road (its own handlers of the
// control come before wx's), yet a test running beside others on the same
// display neither sends input into their windows nor loses its own to them.
// widget is a wx window's handle (wxWindow::GetHandle()); keys are X key
// symbols; positions are in the widget's own pixels. Each first runs the
// toolkit until the widget is laid out (at most two seconds); nothing is sent
// when it has no window on the display.
#pragma once

#include <functional>

namespace ordavo_test {

inline constexpr unsigned kKeyReturn = 0xff0d;
inline constexpr unsigned kKeyTab = 0xff09;
inline constexpr unsigned kKeyEscape = 0xff1b;
inline constexpr unsigned kKeySpace = 0x20;
inline constexpr unsigned kKeyHome = 0xff50;
inline constexpr unsigned kKeyLeft = 0xff51;
inline constexpr unsigned kKeyUp = 0xff52;
inline constexpr unsigned kKeyRight = 0xff53;
inline constexpr unsigned kKeyDown = 0xff54;
inline constexpr unsigned kKeyPageUp = 0xff55;
inline constexpr unsigned kKeyPageDown = 0xff56;
inline constexpr unsigned kKeyEnd = 0xff57;
inline constexpr unsigned kKeyInsert = 0xff63;

// Modifier keys held during a press, to be or-ed together.
inline constexpr unsigned kShift = 1u << 0;
inline constexpr unsigned kControl = 1u << 2;
inline constexpr unsigned kAlt = 1u << 3;

// A press and a release of the key, delivered to the focus of the widget's
// top-level window, which is first told it has the keyboard (another test on
// the display may hold the real one).
void PressKey(void* widget, unsigned key);
// The same with modifier keys held (kShift, kControl, kAlt).
void PressKey(void* widget, unsigned key, unsigned modifiers);

// Runs the toolkit until the widget is on the display and laid out (a window
// shown or a control made a moment ago has no size yet), for at most two
// seconds.
void Settle(void* widget);

// Runs the toolkit until done() holds, for at most two seconds. A button
// pressed by its letter key, or as the default by Enter, is clicked only a
// moment after the key: the toolkit shows it pressed first.
void RunUntil(const std::function<bool()>& done);

// Whether the widget (or a part of it) is the focus of its top-level window:
// what takes that window's keys, whether or not the display has given the
// window itself the keyboard at the moment.
bool HoldsFocus(void* widget);

// The letter key (an X key symbol, lower case) that the label of the widget
// (a button, check box or radio button, its label or a stock label alike)
// gives it with Alt; 0 when it gives none.
unsigned MnemonicKey(void* widget);

// A press and a release of the first mouse button at (x, y) of the widget,
// as a person's click arrives (a web view takes it as one).
void Click(void* widget, int x, int y);

// Two presses and releases of the first mouse button at (x, y) of the
// widget, close together in time, as a double click arrives.
void DoubleClick(void* widget, int x, int y);

// Opens the drop-down of a combo box (the handle of a wxChoice or a wxComboBox)
// and clicks its entry (counted from 0) there: the toolkit takes the
// drop-down down first and then the entry, reporting a change of the choice
// only when it is not the entry already shown. The open drop-down holds the
// display's pointer and keyboard for that moment, as every drop-down does;
// while another window holds them, opening it is tried again (at most two
// seconds).
void PickEntry(void* comboBox, int entry);

} // namespace ordavo_test

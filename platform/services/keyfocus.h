// Which control a window's keys go to. A menu open over the window takes the
// display's keyboard for that moment, as another program's window in front
// does, yet the control that had the window's keys keeps them and gets them
// back: it is asked here, not who has the display's keyboard now.
#pragma once

class wxWindow;

// Whether the window, or a control inside it, has the keys of its top-level
// window.
bool HasWindowKeys(const wxWindow& window);

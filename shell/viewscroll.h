// The four scroll commands that the form views and the page views share:
// Page Up and Page Down move the vertical position by one client height,
// Ctrl+Home and Ctrl+End go to the top and the end; the position stays
// within the scrolled content and the window is redrawn at once. A view's
// canvas scrolls by its commands and its scroll bars only.
#pragma once

class wxScrolledWindow;

// command: cmd::PageUp, cmd::PageDown, cmd::Top or cmd::End; any other id
// leaves the window where it is.
void ScrollViewPage(wxScrolledWindow& canvas, int command);

// The canvas no longer scrolls by the arrow keys, Home and End (the
// toolkit's keyboard scrolling), and it keeps the keys when they are pressed:
// it takes them and does nothing, where the toolkit would move the keys out
// of the view. Ctrl+Home, Ctrl+End and the keys with Alt go on, as every
// other key does.
void ScrollByCommandsOnly(wxScrolledWindow& canvas);

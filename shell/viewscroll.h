// The four scroll commands that the form views and the page views share:
// Page Up and Page Down move the vertical position by one client height,
// Ctrl+Home and Ctrl+End go to the top and the end; the position stays
// within the scrolled content and the window is redrawn at once.
#pragma once

class wxScrolledWindow;

// command: cmd::PageUp, cmd::PageDown, cmd::Top or cmd::End; any other id
// leaves the window where it is.
void ScrollViewPage(wxScrolledWindow& canvas, int command);

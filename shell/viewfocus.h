// The keys of a view that comes to the front. The view's canvas takes them at
// once, and again when the main frame's notebook has finished showing the
// view's page: the notebook settles its own focus after it has activated the
// page and puts the keys on its tabs when they were in the page it left, so
// Tab in a window just opened would go to the tabs.
#pragma once

#include <functional>

class wxView;
class wxWindow;

// mayTake says, when the notebook is done, whether the view still wants the
// keys (e.g. no in-place editor has opened meanwhile); they are taken only
// while the view is still the active one.
void TakeKeysOnActivation(wxView& view, wxWindow& canvas, std::function<bool()> mayTake);

/*
 * Tells whether a window or one of its descendants holds its top-level window's focus; under GTK
 * the toplevel is asked, elsewhere wx's focused window is compared.
 */
#include "platform/services/keyfocus.h"

#include <wx/window.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

bool HasWindowKeys(const wxWindow& window)
{
#ifdef __WXGTK__
    auto* widget = static_cast<GtkWidget*>(window.GetHandle());
    GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
    // An unplaced widget is its own toplevel, not a window: false.
    if (!top || !GTK_IS_WINDOW(top))
        return false;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top));
    return focus && (focus == widget || gtk_widget_is_ancestor(focus, widget));
#else
    wxWindow* focus = wxWindow::FindFocus();
    return focus && (focus == &window || window.IsDescendant(focus));
#endif
}

/*
 * Selects a list row and, under GTK, moves the tree view's keyboard cursor onto it; other
 * platforms only select.
 */
#include "platform/services/listcursor.h"

#include <wx/listbox.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

void SelectWithCursor(wxListBox& list, int n)
{
    if (n < 0 || static_cast<unsigned>(n) >= list.GetCount())
        return;
#ifdef __WXGTK__
    if (list.m_treeview) {
        // Setting the cursor leaves only its row selected, so the rows selected before are saved
        // here and selected again afterwards.
        wxArrayInt kept;
        if (list.HasMultipleSelection())
            list.GetSelections(kept);
        list.GTKDisableEvents();
        // Moving the cursor selects its row and only that one.
        GtkTreePath* path = gtk_tree_path_new_from_indices(n, -1);
        gtk_tree_view_set_cursor(list.m_treeview, path, nullptr, FALSE);
        gtk_tree_path_free(path);
        list.GTKEnableEvents();
        for (int row : kept)
            list.SetSelection(row);
        return;
    }
#endif
    list.SetSelection(n);
}

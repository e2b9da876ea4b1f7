/*
 * Reads the GTK filters of a file chooser and tests a file name against one of them, as the
 * chooser does while listing a folder. FiltersOf gathers the filters, or none when the handle is
 * null or not a file chooser. FileFilterNames reports their names, and FileFilterLists runs the
 * filter at an index on a name.
 */
#include "testsupport/filechooser.h"

#include <gtk/gtk.h>

namespace ordavo_test {

namespace {

std::vector<GtkFileFilter*> FiltersOf(void* dialog)
{
    std::vector<GtkFileFilter*> filters;
    if (!dialog || !GTK_IS_FILE_CHOOSER(dialog))
        return filters;
    GSList* list = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(dialog));
    for (GSList* l = list; l; l = l->next)
        filters.push_back(GTK_FILE_FILTER(l->data));
    // Only the list is freed. The filters belong to the dialog, so the returned pointers are
    // usable only while it lives.
    g_slist_free(list); // the filters stay the dialog's
    return filters;
}

} // namespace

std::vector<std::string> FileFilterNames(void* dialog)
{
    std::vector<std::string> names;
    for (GtkFileFilter* filter : FiltersOf(dialog)) {
        const char* name = gtk_file_filter_get_name(filter);
        names.emplace_back(name ? name : "");
    }
    return names;
}

bool FileFilterLists(void* dialog, int filter, const std::string& name)
{
    const std::vector<GtkFileFilter*> filters = FiltersOf(dialog);
    if (filter < 0 || static_cast<std::size_t>(filter) >= filters.size())
        return false;
    // The name is given both as file name and as display name, so a filter that matches on either
    // field sees it.
    GtkFileFilterInfo info = {};
    info.contains = static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_DISPLAY_NAME | GTK_FILE_FILTER_FILENAME);
    info.filename = name.c_str();
    info.display_name = name.c_str();
    return gtk_file_filter_filter(filters[static_cast<std::size_t>(filter)], &info);
}

} // namespace ordavo_test

/*
 * Fakes GTK input for tests without touching the display's real pointer or keyboard. Each entry
 * point first pumps the GTK main loop until the widget is mapped and every mapped part has a size.
 * It then builds GdkEvents marked as sent and hands them straight to gtk_main_do_event, so they
 * take GTK's ordinary dispatch. Clicks go to the deepest visible GdkWindow under the point, in
 * that window's coordinates. Key presses go to the top-level window after a made-up focus-in.
 * RunUntil, SettleWidget and PickEntry all pump the loop in rounds of at most 400, with 5 ms
 * sleeps between rounds.
 */
#include "testsupport/toolkitinput.h"

#include <initializer_list>

#include <gtk/gtk.h>

namespace ordavo_test {

// PressKey copies the modifier bits straight into the event state, so the header's constants must
// equal GDK's masks.
static_assert(kShift == GDK_SHIFT_MASK && kControl == GDK_CONTROL_MASK && kAlt == GDK_MOD1_MASK);

namespace {

GdkSeat* SeatOf(GdkWindow* window)
{
    return gdk_display_get_default_seat(gdk_window_get_display(window));
}

void Deliver(GdkEvent* event)
{
    // Dispatch is synchronous: handlers have run by the time the event is freed, and freeing drops
    // the window reference each caller took when filling the event.
    gtk_main_do_event(event);
    gdk_event_free(event);
}

// Every part of the widget that is on the display has its place and size.
bool LaidOut(GtkWidget* widget)
{
    // An unmapped part is not on the display, so it counts as laid out and cannot hold settling
    // back.
    if (!gtk_widget_get_mapped(widget))
        return true;
    // One pixel or less in either direction is taken as not yet allocated.
    if (gtk_widget_get_allocated_width(widget) <= 1 || gtk_widget_get_allocated_height(widget) <= 1)
        return false;
    bool all = true;
    // forall also visits internal children; once the flag is false, the && skips the recursion
    // into later children.
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget), [](GtkWidget* child, gpointer done) {
                *static_cast<bool*>(done) = *static_cast<bool*>(done) && LaidOut(child);
            },
            &all);
    return all;
}

void SettleWidget(GtkWidget* widget)
{
    // 400 rounds with 5 ms sleeps make about two seconds plus event handling; on timeout it
    // returns quietly and the caller sends anyway.
    for (int i = 0; i < 400; ++i) {
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        if (gtk_widget_get_mapped(widget) && LaidOut(widget))
            return;
        g_usleep(5000);
    }
}

// The deepest of the widget's windows under (x, y), and the point in it.
GdkWindow* WindowAt(GtkWidget* widget, int& x, int& y)
{
    GdkWindow* window = gtk_widget_get_window(widget);
    // A widget that is not realized has no window, and callers then send nothing.
    if (!window)
        return nullptr;
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    // A widget without a window of its own draws into its parent's.
    if (!gtk_widget_get_has_window(widget)) {
        x += a.x;
        y += a.y;
    }
    for (;;) {
        // Children come top-most first.
        int cx = 0, cy = 0;
        GdkWindow* child = nullptr;
        // The first visible child containing the point wins, and the loop descends again from it.
        // For example, (30, 20) over a child at (10, 5) becomes (20, 15) in that child. It stops
        // at a window with no such child.
        for (GList* c = gdk_window_peek_children(window); c && !child; c = c->next) {
            auto* w = static_cast<GdkWindow*>(c->data);
            if (!gdk_window_is_visible(w))
                continue;
            int wx = 0, wy = 0;
            gdk_window_get_position(w, &wx, &wy);
            if (x >= wx && y >= wy && x < wx + gdk_window_get_width(w) && y < wy + gdk_window_get_height(w)) {
                child = w;
                cx = x - wx;
                cy = y - wy;
            }
        }
        if (!child)
            return window;
        window = child;
        x = cx;
        y = cy;
    }
}

// Tells the window it holds the display's keyboard. Tests that share a display
// take the real keyboard focus from one another at any moment, and a control
// that has the focus of a window without the keyboard ignores the keys it
// binds (a list's space bar); the key that follows is delivered at once, so no
// real focus change can come between.
void ActivateWindow(GtkWidget* top, GdkWindow* window)
{
    // An already active window needs no made-up focus-in.
    if (GTK_IS_WINDOW(top) && gtk_window_is_active(GTK_WINDOW(top)))
        return;
    GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.window = GDK_WINDOW(g_object_ref(window));
    event->focus_change.send_event = TRUE;
    event->focus_change.in = TRUE;
    // The event carries the seat's keyboard as its device, as a real focus change would.
    gdk_event_set_device(event, gdk_seat_get_keyboard(SeatOf(window)));
    Deliver(event);
}

struct ButtonStep {
    GdkEventType type;
    guint32 at; // milliseconds after the first step
};

void SendButtonSteps(GtkWidget* widget, int x, int y, std::initializer_list<ButtonStep> steps)
{
    SettleWidget(widget);
    GdkWindow* window = WindowAt(widget, x, y);
    if (!window)
        return;
    // Times run from one second after the current event time. For example, a current time of 5000
    // gives a press at 6000 and a release at 6060; with no current event the base is 1000.
    const guint32 start = gtk_get_current_event_time() + 1000;
    for (const ButtonStep& step : steps) {
        GdkEvent* event = gdk_event_new(step.type);
        event->button.window = GDK_WINDOW(g_object_ref(window));
        event->button.send_event = TRUE;
        event->button.time = start + step.at;
        event->button.x = x;
        event->button.y = y;
        event->button.button = 1;
        if (step.type == GDK_BUTTON_RELEASE)
            event->button.state = GDK_BUTTON1_MASK;
        gdk_event_set_device(event, gdk_seat_get_pointer(SeatOf(window)));
        Deliver(event);
    }
}

} // namespace

void PressKey(void* handle, unsigned key)
{
    PressKey(handle, key, 0);
}

void PressKey(void* handle, unsigned key, unsigned modifiers)
{
    SettleWidget(static_cast<GtkWidget*>(handle));
    GtkWidget* top = gtk_widget_get_toplevel(static_cast<GtkWidget*>(handle));
    GdkWindow* window = top ? gtk_widget_get_window(top) : nullptr;
    if (!window)
        return;
    // The hardware keycode is the first keymap entry for the key symbol, or 0 when none maps it.
    guint16 code = 0;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_window_get_display(window)), key, &keys,
                                          &count) &&
        count > 0)
        code = static_cast<guint16>(keys[0].keycode);
    g_free(keys);
    // Activation, press and release happen in one call, with no main-loop run between them, so no
    // real focus change can slip in.
    ActivateWindow(top, window);
    for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->key.window = GDK_WINDOW(g_object_ref(window));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.keyval = key;
        event->key.state = modifiers;
        event->key.hardware_keycode = code;
        gdk_event_set_device(event, gdk_seat_get_keyboard(SeatOf(window)));
        Deliver(event);
    }
}

void Settle(void* handle)
{
    SettleWidget(static_cast<GtkWidget*>(handle));
}

bool HoldsFocus(void* handle)
{
    auto* widget = static_cast<GtkWidget*>(handle);
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    // A widget outside a GtkWindow has no window focus to hold.
    if (!GTK_IS_WINDOW(top))
        return false;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top));
    // True when the focus is the widget itself or lies anywhere inside it.
    return focus && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

void RunUntil(const std::function<bool()>& done)
{
    // done() is checked both before and after pumping, so the loop sleeps only while it still
    // fails; after 400 rounds it returns whatever the state.
    for (int i = 0; i < 400 && !done(); ++i) {
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        if (!done())
            g_usleep(5000);
    }
}

unsigned MnemonicKey(void* handle)
{
    auto* widget = static_cast<GtkWidget*>(handle);
    if (GTK_IS_LABEL(widget)) {
        const guint key = gtk_label_get_mnemonic_keyval(GTK_LABEL(widget));
        // GDK_KEY_VoidSymbol means the label has no mnemonic. Lower-casing gives one answer
        // whichever case the underlined letter has.
        return key == GDK_KEY_VoidSymbol ? 0 : gdk_keyval_to_lower(key);
    }
    // Children, internal ones included, are searched depth first; once a key is found, the check
    // skips every later child.
    unsigned found = 0;
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget), [](GtkWidget* child, gpointer key) {
                if (!*static_cast<unsigned*>(key))
                    *static_cast<unsigned*>(key) = MnemonicKey(child);
            },
            &found);
    return found;
}

void Click(void* handle, int x, int y)
{
    // The release comes 60 ms after the press.
    SendButtonSteps(static_cast<GtkWidget*>(handle), x, y, {{GDK_BUTTON_PRESS, 0}, {GDK_BUTTON_RELEASE, 60}});
}

void DoubleClick(void* handle, int x, int y)
{
    // Same order as GDK reports a real double click: press, release, press, then a 2BUTTON_PRESS
    // with the second press's time, then release.
    SendButtonSteps(static_cast<GtkWidget*>(handle), x, y,
                    {{GDK_BUTTON_PRESS, 0},
                     {GDK_BUTTON_RELEASE, 20},
                     {GDK_BUTTON_PRESS, 80},
                     {GDK_2BUTTON_PRESS, 80},
                     {GDK_BUTTON_RELEASE, 100}});
}

void PickEntry(void* handle, int entry)
{
    auto* widget = static_cast<GtkWidget*>(handle);
    SettleWidget(widget);
    if (!GTK_IS_COMBO_BOX(widget))
        return;
    // The drop-down takes the display's pointer and keyboard while it is open
    // and does not open while another window holds them.
    for (int i = 0; i < 400; ++i) {
        gtk_combo_box_popup(GTK_COMBO_BOX(widget));
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        gboolean shown = FALSE;
        g_object_get(widget, "popup-shown", &shown, nullptr);
        if (shown)
            break;
        g_usleep(5000);
    }
    // The drop-down is a menu attached to the combo box.
    GList* menus = gtk_menu_get_for_attach_widget(widget);
    if (!menus)
        return;
    GtkMenuShell* menu = GTK_MENU_SHELL(menus->data);
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    // An entry past the end gives a null item, and nothing is activated.
    if (auto* item = static_cast<GtkWidget*>(g_list_nth_data(items, static_cast<guint>(entry))))
        gtk_menu_shell_activate_item(menu, item, TRUE);
    g_list_free(items);
    // Pumping afterwards lets the change handlers run before the caller checks the choice.
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

} // namespace ordavo_test

/*
 * Reads one pixel of a widget's own drawing. After settling, the whole widget is drawn offscreen
 * into an ARGB32 cairo surface the size of its allocation, and one pixel is read from it. A point
 * outside the allocation gives a default Rgb.
 */
#include "testsupport/widgetpixels.h"

#include <cstdint>
#include <cstring>

#include <gtk/gtk.h>

#include "testsupport/toolkitinput.h"

namespace ordavo_test {

Rgb DrawnPixel(void* widget, int x, int y)
{
    Settle(widget);
    auto* w = GTK_WIDGET(widget);
    const int width = gtk_widget_get_allocated_width(w), height = gtk_widget_get_allocated_height(w);
    if (x < 0 || y < 0 || x >= width || y >= height)
        return {};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(w, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::uint32_t argb = 0; // premultiplied, native byte order
    std::memcpy(&argb, cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4,
                sizeof argb);
    cairo_surface_destroy(surface);
    // The native-order word holds red in bits 16–23, green in 8–15 and blue in 0–7. Alpha is
    // dropped, so a translucent pixel reads darker by its premultiplication.
    return Rgb{static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 8),
               static_cast<unsigned char>(argb)};
}

} // namespace ordavo_test

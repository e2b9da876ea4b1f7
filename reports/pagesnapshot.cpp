#include "reports/pagesnapshot.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include <cairo.h>
#include <webkit2/webkit2.h>
#include <wx/webview.h>

namespace reports {

namespace {

struct Request {
    std::function<void(PageSnapshot)> done;
    double pixelsPerInch;
};

// Cairo's 32-bit pixels are native-endian ARGB with the colour multiplied by
// alpha; the snapshot is drawn on white, so alpha is full but is honoured anyway.
wxImage ImageOfSurface(cairo_surface_t* surface)
{
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return {};
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return {};
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data || width <= 0 || height <= 0)
        return {};
    wxImage image(width, height, false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + 4 * x, sizeof pixel);
            const unsigned alpha = format == CAIRO_FORMAT_RGB24 ? 255 : pixel >> 24;
            for (int shift : {16, 8, 0}) {
                const unsigned colour = (pixel >> shift) & 0xff;
                *out++ = static_cast<unsigned char>(colour + 255 - alpha); // over white
            }
        }
    }
    return image;
}

void OnSnapshot(GObject* source, GAsyncResult* result, gpointer data)
{
    const std::unique_ptr<Request> request(static_cast<Request*>(data));
    PageSnapshot snapshot;
    snapshot.pixelsPerInch = request->pixelsPerInch;
    GError* error = nullptr;
    cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (surface) {
        snapshot.image = ImageOfSurface(surface);
        cairo_surface_destroy(surface);
    }
    if (error)
        g_error_free(error);
    request->done(std::move(snapshot));
}

} // namespace

void SnapshotWholePage(wxWebView& web, std::function<void(PageSnapshot)> done)
{
    auto* native = static_cast<WebKitWebView*>(web.GetNativeBackend());
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(native));
    auto* request = new Request{std::move(done), 96.0 * (scale > 0 ? scale : 1)};
    webkit_web_view_get_snapshot(native, WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                 &OnSnapshot, request);
}

} // namespace reports

#include "reports/pagesnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <cairo.h>
#include <webkit2/webkit2.h>
#include <wx/webview.h>

namespace reports {

namespace {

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

// Cairo's image surfaces, and so WebKit's snapshots, stop at 32,767 pixels a
// side. A taller page is drawn in strips of this many of the image's pixels,
// each alone on the page's screen: a style moves the page up to the strip and
// cuts it off below, and comes off again once the last strip is drawn.
constexpr double kStripImagePixels = 16384;

// Nor is a page drawn whose image would take more memory than this.
constexpr double kMostImageBytes = 1 << 30;

// The scripts keep what they need in a world of their own, out of the page's
// scripts' sight.
constexpr const char* kScriptWorld = "ordavo-page-snapshot";

// Keeps the page's style and scroll position and what the strips need of its
// layout, in page pixels; answers the page's height. What gives them back is
// kept with them and also runs when the page is left before the strips end,
// so a page kept for Back never keeps a strip's style.
constexpr const char* kMeasurePage = R"js((function () {
  var root = document.documentElement, body = document.body;
  var bodyBox = body.getBoundingClientRect();
  window.ordavoRestore = function () {
    var page = window.ordavoPage;
    if (!page) return 0;
    // WebKit writes a style set through the element's style into its
    // attribute when the attribute is read: read, or the removal is undone.
    function put(element, style) {
      element.getAttribute("style");
      if (style === null) element.removeAttribute("style");
      else element.setAttribute("style", style);
    }
    put(document.documentElement, page.rootStyle);
    if (document.body) put(document.body, page.bodyStyle);
    window.scrollTo(page.scrollX, page.scrollY);
    delete window.ordavoPage;
    window.removeEventListener("pagehide", window.ordavoRestore);
    return 0;
  };
  window.addEventListener("pagehide", window.ordavoRestore);
  window.ordavoPage = {
    rootStyle: root.getAttribute("style"), bodyStyle: body.getAttribute("style"),
    scrollX: window.scrollX, scrollY: window.scrollY,
    rootMargin: parseFloat(getComputedStyle(root).marginTop) || 0,
    rootHeight: root.getBoundingClientRect().height,
    bodyTop: bodyBox.top + window.scrollY, bodyHeight: bodyBox.height,
    bodyBorder: parseFloat(getComputedStyle(body).borderBottomWidth) || 0
  };
  return document.scrollingElement.scrollHeight;
})())js";

// Makes the page's rows from top to top + rows the whole document: the
// root's margin moves the page up, and the body, which holds the page, cuts
// off what lies below at the inside of its bottom border (the root cannot:
// its overflow is the screen's; set other than visible, it leaves the body
// its own). Neither changes the layout of anything within the page, so the
// strips join as the page lies; the last strip keeps the page's own end.
constexpr const char* kShowStrip = R"js((function (top, rows) {
  var page = window.ordavoPage;
  function set(element, style) {
    for (var name in style) element.style.setProperty(name, style[name], "important");
  }
  set(document.documentElement, {
    "overflow": "hidden", "box-sizing": "border-box", "min-height": "0", "max-height": "none",
    "height": Math.min(page.rootHeight, top + rows - page.rootMargin) + "px",
    "margin-top": (page.rootMargin - top) + "px"
  });
  set(document.body, {
    "overflow-y": "clip", "box-sizing": "border-box", "min-height": "0", "max-height": "none",
    "height": Math.max(0, Math.min(page.bodyHeight, top + rows - page.bodyTop + page.bodyBorder)) + "px"
  });
  // WebKit sizes the image asked for next by the page's last layout, which
  // a page drawn through the compositor makes only at its next frame: reading
  // the height lays the strip out now.
  void document.scrollingElement.scrollHeight;
  return rows;
}))js";

// Gives the page its own style and scroll position back (nothing when the
// view shows another page by now: that page was given its own as it was left).
constexpr const char* kRestorePage = R"js((function () {
  return window.ordavoRestore ? window.ordavoRestore() : 0;
})())js";

// The request a web view is drawn for, while there is one: the view's page
// is drawn for one request at a time (a strip's style must not be taken for
// the page's own), and whoever asks meanwhile gets the same image.
constexpr const char* kRequestKey = "ordavo-page-snapshot";

// The image asked for, passed from each of WebKit's answers to the next
// step; it keeps the web view alive until those who asked get the image.
struct Request {
    explicit Request(WebKitWebView* native) : view(native)
    {
        g_object_ref(view);
        closed = g_signal_connect(view, "destroy", G_CALLBACK(&Request::OnDestroy), this);
    }
    ~Request()
    {
        g_signal_handler_disconnect(view, closed);
        g_object_unref(view);
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    static void OnDestroy(GtkWidget*, gpointer data) { static_cast<Request*>(data)->gone = true; }

    WebKitWebView* view;
    gulong closed = 0;
    bool gone = false; // the web view was destroyed: nothing more is asked of it
    std::vector<std::function<void(PageSnapshot)>> waiting;
    double pixelsPerInch = 96;
    double imagePixelsPerPagePixel = 1;
    wxImage image;      // the strips drawn so far
    int pageHeight = 0; // in page pixels
    int stripTop = 0;
};
using RequestPtr = std::unique_ptr<Request>;

void Finish(RequestPtr request, wxImage image)
{
    g_object_set_data(G_OBJECT(request->view), kRequestKey, nullptr);
    const PageSnapshot snapshot{std::move(image), request->pixelsPerInch};
    const auto waiting = std::move(request->waiting);
    request.reset();
    for (const auto& done : waiting)
        done(snapshot);
}

void Snapshot(RequestPtr request, GAsyncReadyCallback next)
{
    WebKitWebView* view = request->view;
    webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                 next, request.release());
}

void RunScript(RequestPtr request, const std::string& script, GAsyncReadyCallback next)
{
    WebKitWebView* view = request->view;
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, kScriptWorld, nullptr, nullptr, next,
                                        request.release());
}

wxImage SnapshotImage(GObject* source, GAsyncResult* result)
{
    GError* error = nullptr;
    cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    wxImage image;
    if (surface) {
        image = ImageOfSurface(surface);
        cairo_surface_destroy(surface);
    }
    if (error)
        g_error_free(error);
    return image;
}

// The script's answer as a number; NaN when it failed or gave none.
double ScriptNumber(GObject* source, GAsyncResult* result)
{
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    double number = std::nan("");
    if (value) {
        if (jsc_value_is_number(value))
            number = jsc_value_to_double(value);
        g_object_unref(value);
    }
    if (error)
        g_error_free(error);
    return number;
}

void OnRestored(GObject* source, GAsyncResult* result, gpointer data)
{
    RequestPtr request(static_cast<Request*>(data));
    ScriptNumber(source, result);
    wxImage image = std::move(request->image);
    Finish(std::move(request), std::move(image));
}

// Ends the strips, drawn or failed (the image then not IsOk()).
void RestorePage(RequestPtr request)
{
    if (request->gone) {
        Finish(std::move(request), {});
        return;
    }
    RunScript(std::move(request), kRestorePage, &OnRestored);
}

void Fail(RequestPtr request)
{
    request->image = wxImage();
    RestorePage(std::move(request));
}

void NextStrip(RequestPtr request);

int StripRows(const Request& request)
{
    return std::max(1, static_cast<int>(kStripImagePixels / request.imagePixelsPerPagePixel));
}

void OnStrip(GObject* source, GAsyncResult* result, gpointer data)
{
    RequestPtr request(static_cast<Request*>(data));
    const wxImage strip = SnapshotImage(source, result);
    if (!strip.IsOk() || request->gone)
        return Fail(std::move(request));
    const double scale = request->imagePixelsPerPagePixel;
    if (!request->image.IsOk()) {
        const int height = static_cast<int>(std::lround(request->pageHeight * scale));
        if (3.0 * strip.GetWidth() * height > kMostImageBytes || !request->image.Create(strip.GetWidth(), height, false))
            return Fail(std::move(request));
        // White where a strip should come out narrower than the first.
        std::memset(request->image.GetData(), 255,
                    3 * static_cast<std::size_t>(request->image.GetWidth()) * request->image.GetHeight());
    }
    // Rows below the strip (the screen's height under a short last strip)
    // are covered by the next strip or fall off the image's end.
    request->image.Paste(strip, 0, static_cast<int>(std::lround(request->stripTop * scale)));
    request->stripTop += StripRows(*request);
    NextStrip(std::move(request));
}

void OnStripShown(GObject* source, GAsyncResult* result, gpointer data)
{
    RequestPtr request(static_cast<Request*>(data));
    if (std::isnan(ScriptNumber(source, result)) || request->gone)
        return Fail(std::move(request));
    Snapshot(std::move(request), &OnStrip);
}

void NextStrip(RequestPtr request)
{
    if (request->gone || request->stripTop >= request->pageHeight)
        return RestorePage(std::move(request));
    const std::string script = std::string(kShowStrip) + "(" + std::to_string(request->stripTop) + ", " +
                               std::to_string(StripRows(*request)) + ")";
    RunScript(std::move(request), script, &OnStripShown);
}

void OnMeasured(GObject* source, GAsyncResult* result, gpointer data)
{
    RequestPtr request(static_cast<Request*>(data));
    const double height = ScriptNumber(source, result);
    if (!(height >= 1 && height < 1e7) || request->gone) // no page, or none an image could hold
        return Fail(std::move(request));
    request->pageHeight = static_cast<int>(height);
    NextStrip(std::move(request));
}

void OnWholePage(GObject* source, GAsyncResult* result, gpointer data)
{
    RequestPtr request(static_cast<Request*>(data));
    wxImage image = SnapshotImage(source, result);
    if (image.IsOk() || request->gone)
        return Finish(std::move(request), std::move(image));
    // Most likely a page too tall for one image: it is drawn in strips.
    RunScript(std::move(request), kMeasurePage, &OnMeasured);
}

} // namespace

void SnapshotWholePage(wxWebView& web, std::function<void(PageSnapshot)> done)
{
    auto* native = static_cast<WebKitWebView*>(web.GetNativeBackend());
    if (auto* running = static_cast<Request*>(g_object_get_data(G_OBJECT(native), kRequestKey))) {
        running->waiting.push_back(std::move(done));
        return;
    }
    auto request = std::make_unique<Request>(native);
    request->waiting.push_back(std::move(done));
    g_object_set_data(G_OBJECT(native), kRequestKey, request.get());
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(native));
    request->pixelsPerInch = 96.0 * (scale > 0 ? scale : 1);
    request->imagePixelsPerPagePixel = (scale > 0 ? scale : 1) * webkit_web_view_get_zoom_level(native);
    Snapshot(std::move(request), &OnWholePage);
}

} // namespace reports

/*
 * Turns finished SVG drawings into the bytes of a PDF or PNG, or hands the first drawing back
 * unchanged. The overload for one drawing wraps it in a span of one, and the span overload picks
 * the path by format. Both rendered paths create a cairo surface, let drawSheet paint on it
 * through librsvg, and gather the encoded bytes in a string through appendBytes. Sizes stay in
 * millimetres until a surface is made, and one scale factor then turns them into points or pixels.
 * Failures leave as exceptions that name the sheet.
 */
#include "map/SheetRendering.h"

#include <cmath>
#include <span>
#include <stdexcept>

#include "map/SheetLayout.h"
#include "record/NameEnding.h"

#if SETTLE_SHEET_RENDERER
#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <memory>
#endif

namespace settle::map {

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kPointsPerInch = 72.0;

// Rounded to the nearest whole pixel: 297 mm at 150 dpi is 1753.9, so 1754, and 420 mm is 2480.3,
// so 2480.
int pixels(double millimetres, int dpi) {
    return static_cast<int>(std::lround(millimetres / kMillimetresPerInch * dpi));
}

// Being noreturn, it can end a function that returns a value, as renderSheet does without a
// renderer.
[[noreturn]] void fail(const std::string& name, const std::string& reason) {
    throw std::runtime_error("the sheet " + name + " could not be drawn: " + reason);
}

#if SETTLE_SHEET_RENDERER

// Deleter for the GLib objects below; unique_ptr skips it for a null pointer, so a handle that
// failed to load needs no special case.
struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDestroy {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;

// Cairo's write callback for both PDF and PNG. The closure is the std::string being filled, and
// the output comes in pieces, so each is appended; the string must outlive the surface that writes
// to it.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Cairo returns a surface in an error state rather than a null pointer, so a failed creation shows
// only in the status.
void checkSurface(cairo_surface_t* surface, const std::string& name) {
    if (const cairo_status_t s = cairo_surface_status(surface); s != CAIRO_STATUS_SUCCESS)
        fail(name, cairo_status_to_string(s));
}

// Draws the sheet on a surface whose units are `perMillimetre` to the
// sheet's millimetre: the drawing's viewBox is the sheet in millimetres, so
// it lands at 1:1.
struct PaperSize {
    double width, height;  // millimetres
};

PaperSize paperOf(SheetSize size) {
    const SheetLayout s = sheetLayout(size);
    return {s.width, s.height};
}

// The size a drawing states in millimetres (the map's sheets all do), else
// `otherwise`.
PaperSize statedSize(const std::string& svg, PaperSize otherwise) {
    // The stream reads the string's own bytes without copying them, so `svg` must stay alive and
    // unchanged while the stream is in use.
    std::unique_ptr<GInputStream, GObjectUnref> stream(
        g_memory_input_stream_new_from_data(svg.data(), static_cast<gssize>(svg.size()), nullptr));
    std::unique_ptr<RsvgHandle, GObjectUnref> handle(rsvg_handle_new_from_stream_sync(
        stream.get(), nullptr, RSVG_HANDLE_FLAG_UNLIMITED, nullptr, nullptr));
    // A drawing that cannot be parsed is not reported here: the fallback size stands, and
    // drawSheet, which parses the same text again, raises the error with its reason.
    if (!handle) return otherwise;
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength width{}, height{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle.get(), &hasWidth, &width, &hasHeight, &height,
                                         &hasViewBox, &viewBox);
    // Both sides must be positive and in millimetres; a size in pixels or per cent, or only one
    // side given, takes the fallback whole.
    if (hasWidth && hasHeight && width.unit == RSVG_UNIT_MM && height.unit == RSVG_UNIT_MM &&
        width.length > 0.0 && height.length > 0.0)
        return {width.length, height.length};
    return otherwise;
}

void drawSheet(cairo_surface_t* surface, double perMillimetre, const std::string& svg,
               PaperSize size, const std::string& name) {
    // The drawing is this program's own: no limit on its size (a fine grid
    // draws many elements).
    std::unique_ptr<GInputStream, GObjectUnref> stream(
        g_memory_input_stream_new_from_data(svg.data(), static_cast<gssize>(svg.size()), nullptr));
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, GObjectUnref> handle(rsvg_handle_new_from_stream_sync(
        stream.get(), nullptr, RSVG_HANDLE_FLAG_UNLIMITED, nullptr, &error));
    if (!handle) {
        // The message is copied before the GError is freed, and freed before fail throws, as
        // nothing after that call would run.
        const std::string reason = error != nullptr ? error->message : "the SVG was not read";
        if (error != nullptr) g_error_free(error);
        fail(name, reason);
    }
    std::unique_ptr<cairo_t, ContextDestroy> cr(cairo_create(surface));
    // From here one user unit is a millimetre, so the viewport below is given in millimetres for
    // either surface: the factor is about 2.83 points for PDF, and about 5.91 pixels for PNG at
    // 150 dpi.
    cairo_scale(cr.get(), perMillimetre, perMillimetre);
    const RsvgRectangle sheet{0.0, 0.0, size.width, size.height};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &sheet, &error)) {
        const std::string reason = error != nullptr ? error->message : "rendering failed";
        if (error != nullptr) g_error_free(error);
        fail(name, reason);
    }
    // Cairo's drawing calls return no error; the context keeps the first one, so a single check at
    // the end covers the scaling and the painting.
    if (const cairo_status_t s = cairo_status(cr.get()); s != CAIRO_STATUS_SUCCESS)
        fail(name, cairo_status_to_string(s));
}

std::string pdfSheet(std::span<const std::string> pages, const SheetSettings& settings,
                     const std::string& name) {
    // Declared outside the block, so that the surface writing into it is finished and destroyed
    // before the bytes are returned.
    std::string bytes;
    constexpr double kPointsPerMillimetre = kPointsPerInch / kMillimetresPerInch;
    {
        // A PDF surface needs a page size at its creation, so the first drawing is measured ahead
        // of the loop; the later pages are resized there.
        const PaperSize first = statedSize(pages.front(), paperOf(settings.sheet));
        Surface surface(cairo_pdf_surface_create_for_stream(appendBytes, &bytes,
                                                            first.width * kPointsPerMillimetre,
                                                            first.height * kPointsPerMillimetre));
        checkSurface(surface.get(), name);
        // The date of the run, not the clock, so that the bytes repeat.
        const std::string created = settings.date + "T00:00:00Z";
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE,
                                       created.c_str());
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_MOD_DATE, created.c_str());
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR,
                                       "settlement-map " SETTLE_VERSION);
        // One page a drawing; the last is ended by finishing the surface.
        for (std::size_t k = 0; k < pages.size(); ++k) {
            const PaperSize size = statedSize(pages[k], paperOf(settings.sheet));
            if (k > 0) {
                // The order matters: show_page ends the previous page, and the new size must be
                // set before anything is drawn on the next one.
                cairo_surface_show_page(surface.get());
                cairo_pdf_surface_set_size(surface.get(), size.width * kPointsPerMillimetre,
                                           size.height * kPointsPerMillimetre);
            }
            drawSheet(surface.get(), kPointsPerMillimetre, pages[k], size, name);
        }
        // Finishing writes out the rest of the document. It is done here rather than left to the
        // destructor so that the check after it can still report a failed write.
        cairo_surface_finish(surface.get());
        checkSurface(surface.get(), name);
    }
    return bytes;
}

std::string pngSheet(const std::string& svg, const SheetSettings& settings,
                     const std::string& name) {
    // This format has no transparency and a new image starts as zeros, which is black, hence the
    // white painted first.
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                               pngSheetWidth(settings.dpi, settings.sheet),
                                               pngSheetHeight(settings.dpi, settings.sheet)));
    checkSurface(surface.get(), name);
    {
        // Paper white under the drawing.
        std::unique_ptr<cairo_t, ContextDestroy> cr(cairo_create(surface.get()));
        cairo_set_source_rgb(cr.get(), 1.0, 1.0, 1.0);
        cairo_paint(cr.get());
    }
    // The viewport is the sheet of the settings, not the size the drawing states, so that it
    // agrees with the pixel dimensions taken from that same sheet.
    drawSheet(surface.get(), settings.dpi / kMillimetresPerInch, svg, paperOf(settings.sheet),
              name);
    cairo_surface_flush(surface.get());
    std::string bytes;
    if (const cairo_status_t s =
            cairo_surface_write_to_png_stream(surface.get(), appendBytes, &bytes);
        s != CAIRO_STATUS_SUCCESS)
        fail(name, cairo_status_to_string(s));
    return bytes;
}

#endif

}  // namespace

SheetFormat sheetFormatOf(std::string_view name) {
    if (endsWithInAnyCase(name, ".pdf")) return SheetFormat::Pdf;
    if (endsWithInAnyCase(name, ".png")) return SheetFormat::Png;
    return SheetFormat::Drawing;
}

bool canRenderSheets() {
    // The macro must be defined as a number in every build: the preprocessor reads an undefined
    // name as 0, but this expression would not compile.
    return SETTLE_SHEET_RENDERER != 0;
}

int pngSheetWidth(int dpi, SheetSize size) {
    return pixels(sheetLayout(size).width, dpi);
}

int pngSheetHeight(int dpi, SheetSize size) {
    return pixels(sheetLayout(size).height, dpi);
}

std::string renderSheet(const std::string& svg, SheetFormat format, const SheetSettings& settings,
                        const std::string& name) {
    // The span points at the caller's string without copying it, which holds because the call ends
    // before `svg` can go.
    return renderSheet(std::span<const std::string>(&svg, 1), format, settings, name);
}

std::string renderSheet(std::span<const std::string> pages, SheetFormat format,
                        const SheetSettings& settings, const std::string& name) {
    // Checked first, since front() on an empty span is undefined.
    if (pages.empty()) fail(name, "there is no drawing");
    // Stands before the conditional part, so a build without a renderer still returns drawings.
    if (format == SheetFormat::Drawing) return pages.front();
#if SETTLE_SHEET_RENDERER
    return format == SheetFormat::Pdf ? pdfSheet(pages, settings, name)
                                      : pngSheet(pages.front(), settings, name);
#else
    (void)settings;
    fail(name, "this build of settlement-map has no renderer for PDF and PNG (librsvg and cairo)");
#endif
}

}  // namespace settle::map

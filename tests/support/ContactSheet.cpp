#include "support/ContactSheet.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

void ContactSheet::add(const std::string& name, const std::vector<uint32_t>& pixels, int width, int height,
                       const PixelBox& picture, const std::vector<PixelBox>& marked) {
    Frame f;
    f.name = name;
    const int left = std::clamp(int(picture.left), 0, width), top = std::clamp(int(picture.top), 0, height);
    const int pictureWidth = std::clamp(int(picture.right), left, width) - left;
    const int pictureHeight = std::clamp(int(picture.bottom), top, height) - top;
    if (pictureWidth > 0 && pictureHeight > 0) {
        // Scaled into its cell now: a sheet holds many frames, each megabytes at full size.
        const double k = double(cellWidth) / pictureWidth;
        f.width = cellWidth;
        f.height = int(std::ceil(pictureHeight * k));
        f.pixels.resize(size_t(f.width) * size_t(f.height));
        cairo_surface_t* cell = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(f.pixels.data()),
                                                                    CAIRO_FORMAT_RGB24, f.width, f.height, f.width * 4);
        // The picture read where it lies among the pixels (the alpha byte is not read: RGB24).
        cairo_surface_t* frame = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels.data() + size_t(top) * size_t(width) + size_t(left))),
            CAIRO_FORMAT_RGB24, pictureWidth, pictureHeight, width * 4);
        cairo_t* cr = cairo_create(cell);
        cairo_scale(cr, k, k);
        cairo_set_source_surface(cr, frame, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_set_line_width(cr, 2.0 / k);
        for (const PixelBox& b : marked) {
            cairo_rectangle(cr, b.left - float(left), b.top - float(top), b.width(), b.height());
            cairo_stroke(cr);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(frame);
        cairo_surface_finish(cell);
        cairo_surface_destroy(cell);
    } else {
        f.width = f.height = 0;
    }
    frames.push_back(std::move(f));
}

bool ContactSheet::write(const std::string& pngPath) const {
    if (frames.empty()) return false;
    int cellHeight = 0;
    for (const Frame& f : frames) cellHeight = std::max(cellHeight, f.height);
    constexpr int label = 18, pad = 6;
    const int rows = (int(frames.size()) + columns - 1) / columns;
    const int sheetWidth = columns * (cellWidth + pad) + pad, sheetHeight = rows * (cellHeight + label + pad) + pad;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheetWidth, sheetHeight);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.16, 0.16, 0.18);
    cairo_paint(cr);
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        if (f.width <= 0 || f.height <= 0) continue;
        const double x0 = pad + double(i % size_t(columns)) * (cellWidth + pad);
        const double y0 = pad + double(i / size_t(columns)) * (cellHeight + label + pad);
        cairo_surface_t* cell = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(f.pixels.data())), CAIRO_FORMAT_RGB24, f.width, f.height,
            f.width * 4);
        cairo_set_source_surface(cr, cell, x0, y0);
        cairo_paint(cr);
        cairo_surface_destroy(cell);
        cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 13);
        cairo_move_to(cr, x0, y0 + f.height + 14);
        cairo_show_text(cr, f.name.c_str());
    }
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(sheet, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    return ok;
}

#pragma once
#include <QVector>

class QPainter;

namespace report {

struct Page;
class TextRunCache;

// Paints a laid out page on any painter: a widget or an image at any zoom,
// a printer, a PDF writer. Millimetres become device pixels at the device's
// logical resolution; the painter's own transform (a zoom, an offset) applies
// on top. The sheet's top left corner is at the painter's origin.
class PagePainter {
public:
    // Paints the sheet white first when `paper` is set (screen use). With
    // `runs`, one-line texts are drawn from the glyphs it keeps (a job of
    // many pages on one device); the page looks the same either way.
    static void paint(QPainter& painter, const Page& page, bool paper = false, TextRunCache* runs = nullptr);
    // Lays a translucent mark over the boxes of the page's items `items`
    // (search hits), a stronger one over `currentItem`, in the same
    // coordinates as paint().
    static void paintHighlights(QPainter& painter, const Page& page, const QVector<int>& items,
                                int currentItem = -1);
    // Device pixels per millimetre of the painter's device.
    static double pixelsPerMm(const QPainter& painter);
};

} // namespace report

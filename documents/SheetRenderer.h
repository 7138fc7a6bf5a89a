#pragma once

// Draws a filled sheet on paper with QPainter: onto a printer (print, print preview) or into
// a PDF file. The layout (pages, rectangles, texts) comes from SheetLayout; this class only
// paints it: fills, texts in their fonts and alignment, borders, pictures.

#include "documents/SheetLayout.h"

#include <QList>

class QPagedPaintDevice;
class QPainter;

namespace korvel {

class SheetRenderer
{
public:
    explicit SheetRenderer(const XlsxWorkbook& book) : m_layout(book), m_pictures(book.pictures()) {}

    // The pictures placed on the sheet.
    void setPictures(QList<SheetPicture> pictures) { m_pictures = std::move(pictures); }
    const SheetLayout& layout() const { return m_layout; }

    // Sets the device's page layout to the sheet's and draws every page. The device's
    // painter is begun and ended here.
    void render(QPagedPaintDevice& device) const;
    // Draws one page with painter, whose units are points on the paper.
    void paintPage(QPainter& painter, int page) const;
    // Writes the pages as a PDF file; throws FileError when it cannot be written.
    void writePdf(const QString& path) const;

private:
    SheetLayout m_layout;
    QList<SheetPicture> m_pictures;
};

} // namespace korvel

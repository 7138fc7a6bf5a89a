#pragma once

// Draws a filled sheet on paper with QPainter: onto a printer (print, print preview) or into
// a PDF file. The layout (pages, rectangles, texts) comes from SheetLayout; this class only
// paints it: fills, texts in their fonts and alignment, borders, pictures, and the sheet's
// header and footer in the page's margins.

#include "documents/SheetLayout.h"

#include <QDateTime>
#include <QList>
#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace korvel {

class SheetRenderer
{
public:
    // pageLimit: see SheetLayout.
    explicit SheetRenderer(const XlsxWorkbook& book, int pageLimit = 0);

    // The pictures placed on the sheet.
    void setPictures(QList<SheetPicture> pictures) { m_pictures = std::move(pictures); }
    // The moment the header's and footer's date and time show; when the renderer was made
    // unless set.
    void setNow(const QDateTime& now) { m_now = now; }
    const SheetLayout& layout() const { return m_layout; }

    // Sets the device's page layout to the sheet's and draws every page. The device's
    // painter is begun and ended here. A printer printing into a PDF file names the file as
    // writePdf() does, unless it has a document name of its own.
    // progress: the share of pages drawn, 0..1, after each page.
    void render(QPagedPaintDevice& device, const std::function<void(double)>& progress = {}) const;
    // Draws one page with painter, whose units are points on the paper.
    void paintPage(QPainter& painter, int page) const;
    // Writes the pages as a PDF file titled as the workbook is (its file's name where it
    // has no title); throws FileError when it cannot be written.
    void writePdf(const QString& path, const std::function<void(double)>& progress = {}) const;
    QString title() const { return m_title; }

private:
    // The cells' texts, in dots under the painter's transform.
    void paintTexts(QPainter& painter, const SheetLayout::Page& page, double dots) const;
    void paintHeaderFooter(QPainter& painter, int page) const;
    // The PDF file rewritten with its subsets' names tagged.
    static void tagSubsets(const QString& path);

    SheetLayout m_layout;
    QList<SheetPicture> m_pictures;
    HeaderFooter m_texts;
    QFont m_defaultFont;
    double m_header = 0; // from the paper's top and bottom edges to the header and footer, points
    double m_footer = 0;
    QString m_filePath;
    QString m_sheetName;
    QString m_title;
    QDateTime m_now;
};

} // namespace korvel

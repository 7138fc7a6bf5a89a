#pragma once

// A filled sheet drawn at a printer's resolution into black and white dots: each page as the
// renderer lays it out, or a roll (every page's printed part one below the other, as long as
// the content) of the printer's head width.
//
// Pictures made only of black and white (barcodes, QR codes) are not scaled like
// photographs: each of their modules becomes a whole number of dots, never narrower than
// MinModuleMm, so every bar has the same width and a scanner reads them.

#include "counterprint/MonoRaster.h"
#include "documents/SheetRenderer.h"

#include <QList>

namespace korvel {

class XlsxWorkbook;

class PageRaster
{
public:
    static constexpr double MinModuleMm = 0.25;
    // The white left after a roll's content before the cut, in millimetres.
    static constexpr double RollFeedMm = 4;

    PageRaster(const XlsxWorkbook& book, int dpi, int pageLimit = 0);

    int pageCount() const;
    // The whole paper of a page.
    MonoRaster page(int index) const;
    // The pages' middle widthDots, each down to its last inked row, one below the other.
    MonoRaster roll(int widthDots) const;
    // The first page's middle widthDots, as tall as its paper.
    MonoRaster label(int widthDots) const;

    // The whole number of dots a module of a two-colour picture takes when its picture is
    // meant to be drawn modules * dots wide.
    static int dotsPerModule(int dpi, int modules, double widthDots);
    const SheetRenderer& renderer() const { return m_renderer; }

private:
    // A page's middle widthDots (0: the whole paper).
    MonoRaster draw(int index, int widthDots) const;
    int dotsOf(double mm) const;

    SheetRenderer m_renderer;
    QList<SheetPicture> m_crisp; // the two-colour pictures, drawn here
    int m_dpi;
    QSize m_paperDots;
};

} // namespace korvel

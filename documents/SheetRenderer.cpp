#include "documents/SheetRenderer.h"

#include "core/Exception.h"
#include "documents/CellText.h"
#include "documents/HeaderFooterText.h"
#include "documents/PdfSubsetNames.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <map>
#include <tuple>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// The alpha byte is dropped: "00FF0000" gives opaque red. A string that is not eight characters
// long or does not read as hexadecimal gives the fallback.
QColor colorOf(const QString& argb, const QColor& fallback)
{
    if (argb.size() != 8)
        return fallback;
    bool ok = false;
    const uint value = argb.toUInt(&ok, 16);
    return ok ? QColor::fromRgb(value | 0xFF000000u) : fallback;
}

// The pen of a border style; none for an empty style.
QPen borderPen(const QString& style)
{
    if (style.isEmpty() || style == u"none"_s)
        return QPen(Qt::NoPen);
    QPen pen(Qt::black, 0.5);
    pen.setCapStyle(Qt::SquareCap);
    if (style.startsWith(u"medium"_s) || style == u"double"_s)
        pen.setWidthF(1.5);
    else if (style == u"thick"_s)
        pen.setWidthF(2.25);
    else if (style == u"hair"_s)
        pen.setWidthF(0.25);
    if (style.contains(u"Dot"_s) || style == u"dotted"_s)
        pen.setStyle(Qt::DotLine);
    else if (style.contains(u"DashDot"_s))
        pen.setStyle(Qt::DashDotLine);
    else if (style.contains(u"ashed"_s))
        pen.setStyle(Qt::DashLine);
    return pen;
}

enum class Overflow
{
    None,
    Sideways, // only across the clip's left or right edge
    Any,
};

// Whether text set in the rectangle with those flags would reach out of clip: only then is it
// clipped. Half a point is allowed for the device measuring a little wider than the layout.
Overflow overflow(const QFont& font, const QString& text, const QRectF& textRect, int flags,
                  const QRectF& clip)
{
    if (flags & Qt::TextWordWrap || text.contains(u'\n'))
        return Overflow::Any;
    const double width = SheetLayout::textWidth(font, text) + 0.5;
    const double height = SheetLayout::lineHeight(font) + 0.5;
    double left = textRect.left();
    if (flags & Qt::AlignRight)
        left = textRect.right() - width;
    else if (flags & Qt::AlignHCenter)
        left = textRect.center().x() - width / 2;
    double top = textRect.top();
    if (flags & Qt::AlignBottom)
        top = textRect.bottom() - height;
    else if (flags & Qt::AlignVCenter)
        top = textRect.center().y() - height / 2;
    if (top < clip.top() || top + height > clip.bottom())
        return Overflow::Any;
    return left < clip.left() || left + width > clip.right() ? Overflow::Sideways : Overflow::None;
}

} // namespace

SheetRenderer::SheetRenderer(const XlsxWorkbook& book, int pageLimit)
    : m_layout(book, pageLimit), m_pictures(book.pictures()), m_texts(book.sheet().headerFooter()),
      m_defaultFont(SheetLayout::fontOf(book.styles().format(0))),
      m_header(book.sheet().pageSetup().header * 72), m_footer(book.sheet().pageSetup().footer * 72),
      m_filePath(book.fileName()), m_sheetName(book.sheetName()), m_title(book.title()),
      m_now(QDateTime::currentDateTime())
{
    if (m_title.isEmpty())
        m_title = QFileInfo(m_filePath).completeBaseName();
}

void SheetRenderer::paintHeaderFooter(QPainter& painter, int pageIndex) const
{
    const int number = pageIndex + 1;
    QString header = m_texts.oddHeader;
    QString footer = m_texts.oddFooter;
    if (m_texts.differentFirst && number == 1) {
        header = m_texts.firstHeader;
        footer = m_texts.firstFooter;
    } else if (m_texts.differentOddEven && number % 2 == 0) {
        header = m_texts.evenHeader;
        footer = m_texts.evenFooter;
    }
    if (header.isEmpty() && footer.isEmpty())
        return;
    HeaderFooterText::Fields fields;
    fields.page = number;
    fields.pages = int(m_layout.pages().size());
    fields.now = m_now;
    const QFileInfo file(m_filePath);
    fields.fileName = file.fileName();
    fields.folder = m_filePath.isEmpty() ? QString() : file.absolutePath();
    fields.sheetName = m_sheetName;
    // Between the side margins; the header below the paper's top by its distance, the footer
    // above the bottom.
    const QPageLayout page = m_layout.pageLayout();
    const QMarginsF margins = page.margins(QPageLayout::Point);
    const QSizeF paper = m_layout.paperSize();
    const QRectF band(QPointF(margins.left(), m_header),
                      QPointF(paper.width() - margins.right(), paper.height() - m_footer));
    if (!header.isEmpty())
        HeaderFooterText(header, m_defaultFont).paint(painter, band, false, fields);
    if (!footer.isEmpty())
        HeaderFooterText(footer, m_defaultFont).paint(painter, band, true, fields);
}

void SheetRenderer::paintTexts(QPainter& painter, const SheetLayout::Page& page, double dots) const
{
    const double scale = m_layout.scale();
    const auto inDots = [dots](const QRectF& r) { return QRectF(r.topLeft() * dots, r.size() * dots); };
    struct Text
    {
        const SheetLayout::Cell* cell;
        QFont font;
        CellText::Line line;
    };
    // Texts that reach out of their cells, by the clip they need: those of one column share
    // one clip as wide as the column and as tall as the page.
    std::map<std::tuple<double, double, double, double>, QList<Text>> clipped;
    const auto draw = [&](const Text& text) {
        painter.setFont(text.font);
        painter.setPen(colorOf(text.cell->format.fontRgb, Qt::black));
        // Clipped here, to the cell, only where it is needed, rather than by drawText() each time.
        painter.drawText(inDots(text.line.rect), text.line.flags | Qt::TextDontClip, text.line.text);
    };
    for (const SheetLayout::Cell& cell : page.cells) {
        if (cell.text.isEmpty())
            continue;
        const CellText::Placement placement = CellText::place(cell, scale);
        for (const CellText::Line& line : placement.lines) {
            const Text text{&cell, placement.font, line};
            switch (overflow(placement.font, line.text, line.rect, line.flags, cell.clip)) {
            case Overflow::None:
                draw(text);
                break;
            case Overflow::Sideways:
                clipped[{cell.clip.left(), 0, cell.clip.right(), 0}].append(text);
                break;
            case Overflow::Any:
                clipped[{cell.clip.left(), cell.clip.top(), cell.clip.right(), cell.clip.bottom()}].append(
                    text);
                break;
            }
        }
    }
    const QSizeF paper = m_layout.paperSize();
    for (const auto& [edges, texts] : clipped) {
        const auto& [left, top, right, bottom] = edges;
        painter.setClipRect(
            inDots(QRectF(QPointF(left, top), QPointF(right, bottom > 0 ? bottom : paper.height()))));
        for (const Text& text : texts)
            draw(text);
    }
    painter.setClipping(false);
}

void SheetRenderer::paintPage(QPainter& painter, int pageIndex) const
{
    const SheetLayout::Page& page = m_layout.pages().at(pageIndex);
    // Text is set in device dots rather than points: a font sized in points on a device of
    // 1200 dots per inch would come out a few dots tall in painter units, and its size rounded
    // to whole dots would widen every word by a few percent.
    const double dots = (painter.device() ? painter.device()->logicalDpiY() : 72) / 72.0;
    // Everything is drawn in dots under one transform: in a PDF each change of the transform
    // or of the clip restates the graphics state, which made up most of a page's bytes.
    painter.save();
    painter.scale(1 / dots, 1 / dots);
    const auto inDots = [dots](const QRectF& r) { return QRectF(r.topLeft() * dots, r.size() * dots); };

    for (const SheetLayout::Cell& cell : page.cells)
        if (!cell.format.fillRgb.isEmpty())
            painter.fillRect(inDots(cell.rect), colorOf(cell.format.fillRgb, Qt::white));

    paintTexts(painter, page, dots);

    for (const SheetLayout::Cell& cell : page.cells) {
        const QRectF& r = cell.rect;
        const std::pair<const QString&, QLineF> sides[] = {
            {cell.borderTop, QLineF(r.topLeft(), r.topRight())},
            {cell.borderBottom, QLineF(r.bottomLeft(), r.bottomRight())},
            {cell.borderLeft, QLineF(r.topLeft(), r.bottomLeft())},
            {cell.borderRight, QLineF(r.topRight(), r.bottomRight())}};
        for (const auto& [style, line] : sides) {
            QPen pen = borderPen(style);
            if (pen.style() == Qt::NoPen)
                continue;
            pen.setWidthF(pen.widthF() * dots);
            painter.setPen(pen);
            painter.drawLine(QLineF(line.p1() * dots, line.p2() * dots));
        }
    }

    // A PDF would keep a picture as JPEG: a barcode's edges must stay sharp to scan.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    for (const SheetPicture& picture : m_pictures) {
        QRectF rect;
        if (m_layout.pictureRect(picture, rect) != pageIndex)
            continue;
        const QImage image = QImage::fromData(picture.image);
        if (!image.isNull())
            painter.drawImage(inDots(rect), image);
    }
    painter.restore();

    paintHeaderFooter(painter, pageIndex);
}

void SheetRenderer::render(QPagedPaintDevice& device, const std::function<void(double)>& progress) const
{
    QPageLayout pageLayout = m_layout.pageLayout();
    pageLayout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(pageLayout);
    // A printer that prints into a PDF file: the file gets the title, and its subsets their
    // names once written.
    auto* printer = dynamic_cast<QPrinter*>(&device);
    const bool toPdf =
        printer && printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty();
    if (toPdf && printer->docName().isEmpty())
        printer->setDocName(m_title);
    QPainter painter;
    if (!painter.begin(&device))
        throw FileError(u"Не удалось начать печать документа."_s);
    // Full-page mode: the painter's origin is the paper's corner; scale it to points.
    const qsizetype pages = m_layout.pages().size();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            device.newPage();
        painter.resetTransform();
        painter.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
        paintPage(painter, i);
        if (progress)
            progress(double(i + 1) / double(pages));
    }
    painter.end();
    if (toPdf)
        tagSubsets(printer->outputFileName());
}

void SheetRenderer::tagSubsets(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(u"Не удалось прочитать файл \"%1\"."_s.arg(path));
    const QByteArray written = in.readAll();
    in.close();
    const QByteArray pdf = PdfSubsetNames::tagged(written);
    if (pdf == written)
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        throw FileError(u"Не удалось записать файл \"%1\"."_s.arg(path));
}

void SheetRenderer::writePdf(const QString& path, const std::function<void(double)>& progress) const
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&bytes);
        writer.setResolution(1200);
        writer.setCreator(u"korvel2"_s);
        writer.setTitle(m_title);
        render(writer, progress);
    }
    const QByteArray pdf = PdfSubsetNames::tagged(bytes.data());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        throw FileError(u"Не удалось записать файл \"%1\"."_s.arg(path));
}

} // namespace korvel

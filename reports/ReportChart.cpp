#include "reports/ReportChart.h"

#include "core/Exception.h"
#include "data/Addition.h"
#include "data/Interaction.h"
#include "data/LinkLabel.h"
#include "reports/PrinterSetup.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCursor>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <QValueAxis>

using namespace Qt::StringLiterals;

namespace korvel {

ReportChart::ReportChart(QWidget* parent)
    : QChartView(new QChart, parent), m_series(new QHorizontalStackedBarSeries),
      m_names(new QBarCategoryAxis), m_values(new QValueAxis), m_exportMenu(new QMenu(this))
{
    setObjectName(u"chart"_s);
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->hide();
    chart()->setBackgroundRoundness(0);
    chart()->setLocalizeNumbers(true);

    // The series' own labels skip zero bars and write "1234.5" whatever the locale, so the
    // values are written by the chart itself.
    m_series->setLabelsVisible(false);
    m_series->setBarWidth(0.7);
    // The series has to be in the chart before an axis is attached to it, and each axis has to be
    // added before it is attached. The chart takes ownership of all three.
    chart()->addSeries(m_series);
    chart()->addAxis(m_names, Qt::AlignLeft);
    m_series->attachAxis(m_names);
    m_values->setLabelFormat(u"%g"_s);
    chart()->addAxis(m_values, Qt::AlignBottom);
    m_series->attachAxis(m_values);

    // Resizing the window moves the ends of the bars, and the text items do not follow by
    // themselves.
    connect(chart(), &QChart::plotAreaChanged, this, &ReportChart::placeValueLabels);

    m_exportMenu->setObjectName(u"exportMenu"_s);
    QAction* bmp = m_exportMenu->addAction(u"В растровый файл .bmp"_s, this, &ReportChart::exportBmp);
    bmp->setObjectName(u"exportBmpAction"_s);
    QAction* svg = m_exportMenu->addAction(u"В векторный файл .svg"_s, this, &ReportChart::exportSvg);
    svg->setObjectName(u"exportSvgAction"_s);
}

void ReportChart::setBars(const QList<ChartBar>& bars)
{
    m_bars = bars;
    rebuild();
}

// Bars of one series share a colour, so each bar is a set of its own in a stacked series
// that is zero outside its own row; zero values draw neither a bar nor a label.
void ReportChart::rebuild()
{
    // Clearing also deletes the old bar sets, so no pointer to them may be kept between rebuilds.
    m_series->clear();
    QStringList categories;
    const qsizetype n = m_bars.size();
    double top = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const ChartBar& bar = m_bars.at(i);
        // Category names must be distinct; a blank per repeat keeps equal labels apart.
        QString category = bar.label;
        // Labels "A", "A", "A" become "A", "A " and "A  ". Each row needs its own category, or the
        // rows after a repeat would no longer line up with their names.
        while (categories.contains(category))
            category += u' ';
        categories << category;
        auto* set = new QBarSet(bar.label);
        // With three bars, the set of the second one holds 0, value, 0. The zeros add no length to
        // the stack, so each row shows just its own bar.
        for (qsizetype j = 0; j < n; ++j)
            set->append(i == j ? bar.value : 0.0);
        set->setColor(bar.color);
        set->setBorderColor(bar.color.darker(130));
        set->setLabelColor(Qt::black);
        m_series->append(set);
        top = qMax(top, bar.value);
    }
    m_names->setCategories(categories);
    // When every value is zero the axis runs from 0 to 1, since a range of no width could not be
    // drawn.
    m_values->setRange(0, top > 0 ? top : 1);
    // Rounds the range and the ticks to even steps, so the right edge may lie beyond the longest
    // bar.
    m_values->applyNiceNumbers();

    // Deleting an item also takes it out of the chart. The list is emptied at once, before
    // anything can reach the old pointers.
    qDeleteAll(m_valueLabels);
    m_valueLabels.clear();
    for (const ChartBar& bar : std::as_const(m_bars)) {
        auto* label = new QGraphicsSimpleTextItem(DecimalText(bar.value), chart());
        label->setBrush(Qt::black);
        label->setZValue(10);
        m_valueLabels << label;
    }
    // Needed even when the plot area stayed the same, because the new items all start at the
    // chart's origin.
    placeValueLabels();
}

QStringList ReportChart::valueLabels() const
{
    QStringList texts;
    for (const QGraphicsSimpleTextItem* label : m_valueLabels)
        texts << label->text();
    return texts;
}

// Just after the end of the bar, where the text is black on the chart's white; a bar that
// reaches the right edge takes its value inside, in white on a dark bar and black on a light one.
void ReportChart::placeValueLabels()
{
    const QRectF plot = chart()->plotArea();
    // Both sizes are checked because the plot area can change in the middle of rebuild(), when
    // m_bars is already new and the labels still belong to the old bars.
    for (qsizetype i = 0; i < m_valueLabels.size() && i < m_bars.size(); ++i) {
        QGraphicsSimpleTextItem* label = m_valueLabels.at(i);
        // Row i is centred on i along the category axis. The result is in the chart's coordinates,
        // which the labels share as its children.
        const QPointF end = chart()->mapToPosition(QPointF(m_bars.at(i).value, double(i)), m_series);
        const QRectF box = label->boundingRect();
        const qreal margin = 4;
        qreal x = end.x() + margin;
        QColor ink = Qt::black;
        // With the plot's right edge at 600, a bar ending at 580 and a text 40 wide, 584 + 40
        // passes the edge, so the text moves inside to 580 - 40 - 4 = 536. It never starts left of
        // the plot, even on a short bar.
        if (x + box.width() > plot.right()) {
            x = qMax(plot.left(), end.x() - box.width() - margin);
            ink = m_bars.at(i).color.lightnessF() < 0.5 ? Qt::white : Qt::black;
        }
        label->setBrush(ink);
        label->setPos(x, end.y() - box.height() / 2);
    }
}

QList<const QGraphicsSimpleTextItem*> ReportChart::valueLabelItems() const
{
    return {m_valueLabels.cbegin(), m_valueLabels.cend()};
}

QWidget* ReportChart::makeActions(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(u"Действия:"_s, box));
    auto* exportLink = new LinkLabel(u"exportLink"_s, u"Экспортировать график..."_s, box);
    auto* printLink = new LinkLabel(u"printLink"_s, u"Напечатать график..."_s, box);
    connect(exportLink, &LinkLabel::clicked, this, [this, exportLink] {
        // The popup leaves the label while the mouse is over it, so the underline goes first.
        QFont f = exportLink->font();
        f.setUnderline(false);
        exportLink->setFont(f);
        m_exportMenu->popup(QCursor::pos());
    });
    connect(printLink, &LinkLabel::clicked, this, &ReportChart::printPreview);
    layout->addWidget(exportLink);
    layout->addWidget(printLink);
    return box;
}

void ReportChart::exportBmp()
{
    const QString path =
        interaction().saveFileName(window(), u"Сохранить график"_s, u"Картинка .bmp|*.bmp"_s, u"bmp"_s);
    if (!path.isEmpty())
        writeBmp(path);
}

void ReportChart::exportSvg()
{
    const QString path = interaction().saveFileName(window(), u"Сохранить график"_s,
                                                    u"Векторная картинка .svg|*.svg"_s, u"svg"_s);
    if (!path.isEmpty())
        writeSvg(path);
}

void ReportChart::writeBmp(const QString& path)
{
    // Takes the widget as it is on screen, so the picture has the window's current chart size.
    if (!grab().save(path, "BMP"))
        throw FileError(u"Не удалось записать картинку %1"_s.arg(path));
}

void ReportChart::writeSvg(const QString& path)
{
    QSvgGenerator svg;
    svg.setFileName(path);
    // Size and view box both follow the widget, so one unit in the file is one widget pixel.
    svg.setSize(size());
    svg.setViewBox(rect());
    svg.setTitle(window()->windowTitle());
    QPainter painter;
    // Fails when the file cannot be opened for writing; nothing is drawn then.
    if (!painter.begin(&svg))
        throw FileError(u"Не удалось записать картинку %1"_s.arg(path));
    render(&painter);
    painter.end();
}

void ReportChart::printPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    PrinterSetup::current().applyTo(printer, QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, window());
    preview.setObjectName(u"printPreview"_s);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { printTo(*target); });
    preview.exec();
    update();
}

void ReportChart::printTo(QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw FileError(u"Не удалось напечатать график"_s);
    // The painter starts at the printable area's corner, in the printer's own dots.
    paintPage(painter, QRectF(0, 0, printer.width(), printer.height()));
}

void ReportChart::paintPage(QPainter& painter, const QRectF& page)
{
    const QSizeF size = QSizeF(viewport()->size()).scaled(page.size(), Qt::KeepAspectRatio);
    const QRectF target(page.left() + (page.width() - size.width()) / 2, page.top(), size.width(),
                        size.height());
    painter.setRenderHints(renderHints());
    // The scene drawn afresh at the page's scale, so its lines and text stay sharp on paper.
    render(&painter, target, viewport()->rect(), Qt::KeepAspectRatio);
}

} // namespace korvel

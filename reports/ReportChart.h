#pragma once

// The horizontal bar chart of the report windows: one bar per row, each in its own colour,
// the value written on the bar, no legend and no title. It saves itself as a BMP or SVG
// picture and opens a print preview of itself.

#include <QChartView>
#include <QColor>
#include <QList>
#include <QString>

class QBarCategoryAxis;
class QGraphicsSimpleTextItem;
class QHorizontalStackedBarSeries;
class QMenu;
class QPainter;
class QPrinter;
class QValueAxis;

namespace korvel {

struct ChartBar
{
    QString label;
    double value = 0;
    QColor color;
};

class ReportChart : public QChartView
{
    Q_OBJECT

public:
    explicit ReportChart(QWidget* parent = nullptr);

    // The first bar sits at the bottom of the chart.
    void setBars(const QList<ChartBar>& bars);
    QList<ChartBar> bars() const { return m_bars; }
    // The value written on each bar, in the order of the bars: zeros too, in the locale's form.
    QStringList valueLabels() const;
    QList<const QGraphicsSimpleTextItem*> valueLabelItems() const;

    // "Действия:" with the links that export and print the chart.
    QWidget* makeActions(QWidget* parent);
    QMenu* exportMenu() const { return m_exportMenu; }

    // Ask for a file name, then write the picture; cancelling writes nothing.
    void exportBmp();
    void exportSvg();
    void printPreview();
    // The chart on one page of printer, whole and in its own proportions.
    void printTo(QPrinter& printer);
    // The chart as large as fits page, in its proportions, centred across the top.
    void paintPage(QPainter& painter, const QRectF& page);

    void writeBmp(const QString& path);
    void writeSvg(const QString& path);

private:
    void rebuild();
    void placeValueLabels();

    QList<ChartBar> m_bars;
    QHorizontalStackedBarSeries* m_series; // owned by the chart
    QBarCategoryAxis* m_names;
    QValueAxis* m_values;
    QMenu* m_exportMenu;
    QList<QGraphicsSimpleTextItem*> m_valueLabels; // owned by the chart
};

} // namespace korvel

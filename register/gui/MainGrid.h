#pragma once

// The main grid: the orders of the main table with a side scroll bar kept on the current
// row, the empty-table panel, sort marks, the order's story as a hint, and the mouse and
// key commands (title click sorts, right click opens the column chooser or the popup menu,
// double click and Enter open the order, Delete deletes it). It shows what MainTableModel holds and asks
// nothing of the database itself except through the hint provider.

#include <QColor>
#include <QMap>
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QScrollBar;
class QTableView;

namespace korvel {

class MainTableModel;
class SideScroll;

// Text against its background, as the contrast ratio of the two colours' relative
// luminances (1 the same, 21 black on white); below MinimumContrast it does not read.
constexpr double MinimumContrast = 3.0;
double ContrastRatio(const QColor& a, const QColor& b);
bool ReadsOn(const QColor& text, const QColor& background);
// Black or white, whichever reads better on the background.
QColor ReadableOn(const QColor& background);

class MainGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 17;

    explicit MainGrid(QWidget* parent = nullptr);

    MainTableModel* model() const { return m_model; }
    QTableView* view() const { return m_view; }
    QScrollBar* scrollBar() const;
    QFrame* noRecordsPanel() const { return m_noRecords; }

    // Builds the multi-line hint of a row; called once per row until the next refresh.
    void setHintProvider(std::function<QString(int row)> provider) { m_hintProvider = std::move(provider); }

    // After the model changed: sort mark, scroll bar, empty-table panel, forgotten hints;
    // keeps the order that was current when it is still listed, and then the order that was
    // at the top (topOrder()) where it was, so that the list does not jump.
    void afterRefresh(int sortColumn, int sortDirection, qint64 keepOrder, qint64 keepTop = 0);
    // The order on the first line in view; 0 when none.
    qint64 topOrder() const;
    // Re-creates the columns (titles, widths, alignments) from the model's column list.
    void applyColumns();
    // The least width that shows a column's title whole, with the sort mark beside it.
    int titleWidth(const QString& caption) const;

    int currentRow() const;
    // The order of the current row; an order chosen by selectWhenArrives while its row is
    // still to come, unless the user moved meanwhile.
    qint64 currentOrder() const;
    void setCurrentRow(int row);
    // Makes current an order the list holds beyond the rows read so far, once its row
    // arrives, rather than waiting for the rest of the list.
    void selectWhenArrives(qint64 order);
    QString hintForRow(int row);
    // Forgets the hints read so far; they are read again when next shown.
    void dropHints();

signals:
    void sortRequested(int column);
    void columnChooserRequested();
    void popupRequested(const QPoint& globalPos);
    // Double click or Enter on a row.
    void orderActivated();
    // The Delete key on a row.
    void deleteRequested();
    void columnResized(const QString& caption, int width);
    // Record position for the status bar: current (1-based, 0 when empty) and count.
    void positionChanged(int current, int count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncPosition();
    void rowsArrived(int first);
    // Scrolls so that topOrder's row is the first in view again, current staying in view.
    void keepTopRow(int current, qint64 topOrder);
    void placeNoRecordsPanel();
    void storePendingWidths();

    MainTableModel* m_model;
    QTableView* m_view;
    SideScroll* m_scroll = nullptr;
    QFrame* m_noRecords;
    std::function<QString(int)> m_hintProvider;
    QHash<int, QString> m_hints;
    bool m_applyingColumns = false;
    bool m_headerPressed = false;
    QMap<QString, int> m_pendingWidths; // column title -> width, not yet stored
    qint64 m_pendingOrder = 0;          // to be made current when its row arrives
    bool m_pendingChosen = false;       // by selectWhenArrives: already the current order
    qint64 m_pendingTop = 0;            // and this one then the first row in view
    int m_placedAt = 0;                 // where the view was scrolled for m_pendingTop
};

} // namespace korvel

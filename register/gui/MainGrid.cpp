#include "register/gui/MainGrid.h"

#include "data/Addition.h"
#include "data/SideScroll.h"
#include "data/WindowRoutines.h"
#include "register/MainTableModel.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// A row coloured by its order keeps that colour when it is the selected row too, as long as
// it reads on the selection; otherwise the selection's text colour, and when that does not
// read either (a yellow selection with the default white text), black or white.
class RowColorDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only the selected row's cells are drawn in the selection's colours.
        if (!(option->state & QStyle::State_Selected))
            return;
        const QColor selection = option->palette.color(QPalette::Highlight);
        const QVariant fg = index.data(Qt::ForegroundRole);
        QColor text = option->palette.color(QPalette::HighlightedText);
        if (fg.isValid() && ReadsOn(fg.value<QColor>(), selection))
            text = fg.value<QColor>();
        else if (!ReadsOn(text, selection))
            text = ReadableOn(selection);
        option->palette.setColor(QPalette::HighlightedText, text);
    }
};

class NoRecordsPanel : public QFrame
{
public:
    explicit NoRecordsPanel(QWidget* parent) : QFrame(parent)
    {
        setObjectName(u"noRecordsPanel"_s);
        setFixedSize(418, 65);
        auto* label = new QLabel(u"    Записей  по данному  фильтру  в  базе  данных не\n"
                                 u"обнаружено. Попробуйте сменить дату фильтрации \n"
                                 u"или режим отбора аппарата..."_s,
                                 this);
        label->setObjectName(u"noRecordsText"_s);
        QFont f = label->font();
        f.setItalic(true);
        label->setFont(f);
        auto* icon = new QLabel(this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 4, 8, 4);
        layout->addWidget(icon);
        layout->addWidget(label, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        PaintGradient(p, rect(), Qt::white, ColorFromWindows(15000804));
        p.setPen(ColorFromWindows(8750469));
        // A one-pixel outline reaches a pixel past the given width and height, so without the -1
        // the right and bottom edges would be cut off.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

MainGrid::MainGrid(QWidget* parent)
    : QWidget(parent), m_model(new MainTableModel(this)), m_view(new QTableView(this)),
      m_noRecords(new NoRecordsPanel(this))
{
    m_view->setObjectName(u"mainGrid"_s);
    m_view->setModel(m_model);
    m_scroll = new SideScroll(m_view, u"gridScrollBar"_s);
    m_view->setItemDelegate(new RowColorDelegate(m_view));
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(RowHeight);
    // A list shows at once what the tallest screen holds; the rest follows between events.
    int tallest = 0;
    for (const QScreen* screen : QGuiApplication::screens())
        tallest = std::max(tallest, screen->availableGeometry().height());
    if (tallest > 0)
        m_model->setFirstScreenRows(tallest / RowHeight + 1);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setShowGrid(true);
    m_view->setWordWrap(false);
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    m_view->setMouseTracking(true);
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int) { rowsArrived(first); });
    connect(m_model, &MainTableModel::fetchFinished, this, [this] {
        m_pendingOrder = 0;
        m_pendingChosen = false;
        m_pendingTop = 0;
    });
    m_noRecords->hide();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_scroll->bar());

    connect(m_scroll, &SideScroll::sortChanged, this, [this](int column) { emit sortRequested(column); });
    connect(m_view->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            &MainGrid::columnChooserRequested);
    connect(m_view, &QTableView::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = m_view->indexAt(pos);
        if (!index.isValid())
            return;
        setCurrentRow(index.row());
        emit popupRequested(m_view->viewport()->mapToGlobal(pos));
    });
    connect(m_view, &QTableView::doubleClicked, this, [this] {
        if (m_model->rowCount() > 0)
            emit orderActivated();
    });
    // A drag moves a border through many widths; only the one it ends on is worth a write.
    m_view->horizontalHeader()->viewport()->installEventFilter(this);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int index, int, int width) {
                if (m_applyingColumns || index >= m_model->columns().size())
                    return;
                m_pendingWidths.insert(m_model->columns().at(index).caption, width);
                if (!m_headerPressed)
                    storePendingWidths();
            });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { syncPosition(); });
}

void MainGrid::applyColumns()
{
    m_applyingColumns = true;
    const QList<GridColumn>& cols = m_model->columns();
    // A stored width narrower than its title shows the title whole, also when the column is
    // sorted by and carries the sort mark; the stored width changes only when the user drags
    // a border.
    for (int i = 0; i < cols.size(); ++i)
        m_view->setColumnWidth(i, std::max(cols.at(i).width, titleWidth(cols.at(i).caption)));
    m_applyingColumns = false;
}

int MainGrid::titleWidth(const QString& caption) const
{
    const QHeaderView* header = m_view->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int height = std::max(header->height(), header->sizeHint().height());
    // The style keeps half the title's height and two margins at the right for the sort mark.
    return header->fontMetrics().horizontalAdvance(caption) + 4 * margin + height / 2 + 2;
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool ReadsOn(const QColor& text, const QColor& background)
{
    return ContrastRatio(text, background) >= MinimumContrast;
}

QColor ReadableOn(const QColor& background)
{
    return ContrastRatio(Qt::black, background) >= ContrastRatio(Qt::white, background) ? QColor(Qt::black)
                                                                                        : QColor(Qt::white);
}

void MainGrid::dropHints()
{
    // Hints are kept by row number, so after a reload or a new sort they would describe other
    // orders.
    m_hints.clear();
    QToolTip::hideText();
}

void MainGrid::afterRefresh(int sortColumn, int sortDirection, qint64 keepOrder, qint64 keepTop)
{
    dropHints();
    m_scroll->setSort(sortColumn, sortDirection == 1);
    const int rows = m_model->rowCount();
    // An order not among the first rows is looked for as the rest arrives, rather than
    // keeping the list from showing until it is all read.
    int row = keepOrder ? m_model->loadedRowOfOrder(keepOrder) : -1;
    const bool chosen = m_pendingChosen && keepOrder == m_pendingOrder;
    m_pendingOrder = row < 0 && m_model->isFetching() ? keepOrder : 0;
    m_pendingChosen = chosen && m_pendingOrder != 0;
    m_pendingTop = m_pendingOrder != 0 ? keepTop : 0;
    if (row < 0 && rows > 0)
        row = 0;
    if (row >= 0)
        setCurrentRow(row);
    if (row >= 0 && m_model->orderId(row) == keepOrder)
        keepTopRow(row, keepTop);
    m_noRecords->setVisible(rows == 0);
    placeNoRecordsPanel();
    syncPosition();
}

// The id comes by value, which matters because rowsArrived() passes m_pendingTop itself and the
// first line clears it.
void MainGrid::keepTopRow(int current, qint64 topOrder)
{
    m_pendingTop = 0;
    const int top = topOrder ? m_model->loadedRowOfOrder(topOrder) : -1;
    if (top < 0)
        return;
    // The view sizes its scroll range for rows just arrived only later; scrolling before
    // that would stop at the end of the old range.
    m_view->doItemsLayout();
    const int column = qMax(0, m_view->currentIndex().column());
    m_view->scrollTo(m_model->index(top, column), QAbstractItemView::PositionAtTop);
    m_view->scrollTo(m_model->index(current, column)); // when rows came between the two
    // Too few rows below it yet to scroll that far: once more as the rest arrives.
    if (m_view->rowAt(0) != top && m_model->isFetching()) {
        m_pendingTop = topOrder;
        // Noted to tell a scroll by the user from this one: rowsArrived() tries again only while
        // the value is unchanged.
        m_placedAt = m_view->verticalScrollBar()->value();
    }
}

void MainGrid::rowsArrived(int first)
{
    if (m_pendingOrder != 0) {
        // Unless the user has moved meanwhile, the order that was current becomes so again.
        if (currentRow() > 0) {
            m_pendingOrder = 0;
            m_pendingChosen = false;
            m_pendingTop = 0;
        } else if (const int row = m_model->loadedRowOfOrder(m_pendingOrder, first); row >= 0) {
            m_pendingOrder = 0;
            m_pendingChosen = false;
            setCurrentRow(row);
            keepTopRow(row, m_pendingTop);
        }
    } else if (m_pendingTop != 0) {
        // Likewise the first row in view, unless the user has scrolled.
        if (m_view->verticalScrollBar()->value() == m_placedAt && currentRow() >= 0)
            keepTopRow(currentRow(), m_pendingTop);
        else
            m_pendingTop = 0;
    }
    syncPosition();
}

int MainGrid::currentRow() const
{
    return m_scroll->currentRow();
}

qint64 MainGrid::topOrder() const
{
    // An id and not a row number, since rows shift on a refresh; afterRefresh() takes such an id
    // as keepTop.
    return m_model->orderId(m_view->rowAt(0));
}

qint64 MainGrid::currentOrder() const
{
    if (m_pendingChosen && currentRow() <= 0)
        return m_pendingOrder;
    return m_model->orderId(currentRow());
}

void MainGrid::selectWhenArrives(qint64 order)
{
    if (m_model->rowCount() > 0)
        setCurrentRow(0); // a move away from it is the user's own choice
    m_pendingOrder = order;
    m_pendingChosen = true;
    m_pendingTop = 0;
}

void MainGrid::setCurrentRow(int row)
{
    m_scroll->setCurrentRow(row);
}

QScrollBar* MainGrid::scrollBar() const
{
    return m_scroll->bar();
}

void MainGrid::syncPosition()
{
    const int rows = m_model->rowCount();
    const int current = rows > 0 ? currentRow() + 1 : 0;
    emit positionChanged(current, rows);
}

QString MainGrid::hintForRow(int row)
{
    if (row < 0 || row >= m_model->rowCount() || !m_hintProvider)
        return {};
    auto it = m_hints.find(row);
    // The provider is asked once per row until dropHints(); an empty hint is kept as well.
    if (it == m_hints.end())
        it = m_hints.insert(row, m_hintProvider(row));
    return it.value();
}

void MainGrid::storePendingWidths()
{
    // Emptied before the signals go out, so a slot that resizes a column fills a fresh map instead
    // of changing the one being walked.
    const auto pending = std::exchange(m_pendingWidths, {});
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        emit columnResized(it.key(), it.value());
}

bool MainGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            m_headerPressed = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_headerPressed = false;
            storePendingWidths();
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (m_model->rowCount() > 0 && currentRow() >= 0)
                emit orderActivated();
            return true;
        }
        if (plain && key->key() == Qt::Key_Delete) {
            if (m_model->rowCount() > 0 && currentRow() >= 0)
                emit deleteRequested();
            return true;
        }
    }
    if (watched == m_view->viewport() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        if (!index.isValid() || m_model->rowCount() == 0) {
            QToolTip::hideText();
            return true;
        }
        // Plain text keeps the line breaks of the order's story.
        QString text = hintForRow(index.row());
        text.replace(u'\r', u'\n');
        QToolTip::showText(help->globalPos(), text, m_view->viewport(), m_view->visualRect(index), 15000);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeNoRecordsPanel();
}

void MainGrid::placeNoRecordsPanel()
{
    // Centred across and a third of the spare height down, but at least 30 pixels from the top: in
    // a view of 818 by 365 the panel of 418 by 65 lands at 200, 100.
    m_noRecords->move((m_view->width() - m_noRecords->width()) / 2,
                      qMax(30, (m_view->height() - m_noRecords->height()) / 3));
    m_noRecords->raise();
}

} // namespace korvel

/*
 * Shows a window of counts about the database and counts them afresh each time the window becomes
 * active. Three constant tables describe the rows; the constructor turns them into labels and
 * files each value label in m_values under its count. Activation leads through changeEvent to
 * refresh, where Statistics hands back one value at a time and the label filed under that count
 * takes it. Events are processed between the counts, so the window repaints while the work goes
 * on.
 */
#include "reports/GoodWork.h"

#include "data/WindowRoutines.h"
#include "photos/PhotoStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Ties a count to its row in the window. m_values stays null for a count that has no row, and
// refresh writes through it, so a count that Statistics reports needs a row in one of the tables
// below.
struct Line
{
    Statistics::Count count;
    const char16_t* name; // object name of the value label
    const char16_t* caption;
};

constexpr Line orderLines[] = {
    {Statistics::AllOrders, u"allOrdersValue", u"Всего записей в базе:"},
    {Statistics::InRepair, u"inRepairValue", u"из них аппарат в ремонте:"},
    {Statistics::Repaired, u"repairedValue", u"отремонтированные:"},
    {Statistics::UnderWarranty, u"underWarrantyValue", u"по гарантии:"},
    {Statistics::Archived, u"archivedValue", u"в архиве:"},
    {Statistics::InBin, u"inBinValue", u"в корзине:"},
};

constexpr Line bookLines[] = {
    {Statistics::Staff, u"staffValue", u"Количество мастеров:"},
    {Statistics::AllTypes, u"allTypesValue", u"Всего типов устройств:"},
    {Statistics::UsedTypes, u"usedTypesValue", u"из них использующихся:"},
    {Statistics::UnusedTypes, u"unusedTypesValue", u"не использованных ни разу:"},
    {Statistics::AllFirms, u"allFirmsValue", u"Всего фирм-производителей:"},
    {Statistics::UsedFirms, u"usedFirmsValue", u"из них использующихся:"},
    {Statistics::UnusedFirms, u"unusedFirmsValue", u"не использованных ни разу:"},
};

constexpr Line photoLines[] = {
    {Statistics::Photos, u"photosValue", u"Всего снимков аппаратов:"},
    {Statistics::OrdersWithPhotos, u"ordersWithPhotosValue", u"заказов со снимками:"},
    {Statistics::PhotoBytes, u"photoBytesValue", u"занимают в базе:"},
};

} // namespace

GoodWork::GoodWork(Database& db, const Settings& settings, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(u"goodWork"_s);
    setWindowTitle(u"Статистика работы с базой данных"_s);

    auto* layout = new QVBoxLayout(this);
    // The tables differ in length, so lines is a generic reference: it keeps the array's size,
    // which the range loop needs.
    auto addGroup = [&](const QString& title, const auto& lines) {
        auto* heading = new QLabel(title, this);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        layout->addWidget(heading);
        auto* grid = new QGridLayout;
        int row = 0;
        for (const Line& line : lines) {
            grid->addWidget(new QLabel(QString::fromUtf16(line.caption), this), row, 0);
            auto* value = new QLabel(u"расчитывается..."_s, this);
            value->setObjectName(QString::fromUtf16(line.name));
            grid->addWidget(value, row, 1);
            m_values[line.count] = value;
            ++row;
        }
        grid->setColumnStretch(1, 1);
        layout->addLayout(grid);
    };
    addGroup(u"Общая статистика:"_s, orderLines);
    layout->addSpacing(8);
    addGroup(u"Статистика по дополнительным справочникам:"_s, bookLines);
    layout->addSpacing(8);
    addGroup(u"Снимки аппаратов:"_s, photoLines);
    layout->addStretch();

    auto* close = new QPushButton(u"закрыть"_s, this);
    close->setObjectName(u"closeButton"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(420, 500);

    ApplyColors(this, settings);
}

bool GoodWork::run(Database& db, const Settings& settings, int accountType, ReportProgressFn progress,
                   QWidget* parent)
{
    Q_UNUSED(accountType); // every account may look at the counts
    GoodWork dialog(db, settings, parent);
    // Has to come before exec, since the first count starts once the window is activated.
    dialog.setProgress(std::move(progress));
    dialog.exec();
    return true;
}

void GoodWork::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The event comes both when the window gains and when it loses activation; only the gain
    // starts a count. The first one replaces the placeholder texts set by the constructor.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refresh();
}

void GoodWork::refresh()
{
    // Painting between the counts may activate the window again; one pass at a time.
    if (m_refreshing)
        return;
    m_refreshing = true;
    int step = 0;
    // Runs on leaving by an exception too; otherwise the flag would stay set and later activations
    // would count nothing. It also puts the progress back to 0.
    const auto done = qScopeGuard([this] {
        m_refreshing = false;
        if (m_progress)
            m_progress(0, QString());
    });
    Statistics(m_db).compute(
        [this](Statistics::Count c, qint64 value) {
            // Photo bytes are shown as a size, the other counts as plain numbers.
            m_values[c]->setText(c == Statistics::PhotoBytes ? PhotoStore::sizeText(value)
                                                             : QString::number(value));
        },
        [this, &step] {
            // The step is raised after the report, so the calls give 0, 25, 50 and so on. step is
            // a local captured by reference, so this callback must not outlive refresh.
            if (m_progress)
                m_progress(step * 25, QString());
            ++step;
            // Lets the labels repaint, but also delivers clicks and activation changes, which is
            // why m_refreshing is needed. A close clicked here takes effect in exec only after
            // this pass has returned.
            QCoreApplication::processEvents();
        });
}

} // namespace korvel

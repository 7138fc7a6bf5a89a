/*
 * Runs the price grid dialog. Adding, deleting and pricing write through TypesBook and then fill
 * the grid again, while a rename goes through the edit delegate of the name column. Filling has a
 * fixed order: buildHeader reads the categories into m_categoryIds, the columns and the price
 * menu, loadLines adds a line per type, sizeColumns shares out the width, and fillPrices writes
 * the cells. m_categoryIds ties column i to the category at index i - 1, so the later steps depend
 * on the header. Both exports take the type names back from the grid while the dialog is disabled.
 */
#include "reference/AppType.h"

#include "data/Addition.h"
#include "data/Interaction.h"
#include "data/ViewPlace.h"
#include "data/WindowRoutines.h"
#include "reference/AddEdit.h"
#include "reference/Controls.h"
#include "reference/NameEditDelegate.h"
#include "reference/RussianTreeItem.h"
#include "reference/TextExport.h"
#include "settings/Settings.h"

#include <QCursor>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Holds a database id: the type's on column 0 of a line, the category's on the header item of a
// price column. Lines are matched by it because names can change and sorting moves the lines.
constexpr int IdRole = Qt::UserRole;

} // namespace

// settings is kept by reference and used again when prices are filled or a question is asked, so
// it must outlive the dialog.
AppType::AppType(Database& db, const Settings& settings, QWidget* parent)
    : QDialog(parent), m_book(db), m_settings(settings), m_grid(new QTreeWidget(this)),
      m_priceMenu(new QMenu(this)), m_exportMenu(new QMenu(this))
{
    setObjectName(u"appType"_s);
    setWindowTitle(u"Типы устройств"_s);

    m_grid->setObjectName(u"pricesGrid"_s);
    m_grid->setRootIsDecorated(false);
    m_grid->setItemsExpandable(false);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // With the built-in triggers off, editing starts from renameType, which calls editItem itself;
    // a double-click gets there through the connection below.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A style sheet for items replaces the native selection look, so it names it as well.
    m_grid->setStyleSheet(
        u"QTreeView::item { border-right: 1px solid palette(mid); }"
        u"QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"_s);
    m_grid->header()->setSectionsClickable(true);
    m_grid->header()->setSectionsMovable(false);
    m_grid->header()->setStretchLastSection(false);
    // The first callback tells whether the typed name is taken. The second writes it, passing the
    // type's id and the text the cell holds at that moment along with the new name.
    auto* names = new NameEditDelegate(
        u"такой тип уже существует"_s, u"нужно ввести что-нибудь"_s,
        [this](const QModelIndex&, const QString& name) { return m_book.typeExists(name); },
        [this](const QModelIndex& index, const QString& name) {
            m_book.renameType(index.data(IdRole).toLongLong(), index.data().toString(), name);
        },
        m_grid);
    m_grid->setItemDelegateForColumn(0, names);
    connect(names, &NameEditDelegate::changedElsewhere, this, [this](const QString& message) {
        ShowInfo(message, windowTitle(), true);
        reload();
    });

    QPushButton* addButton = MakeButton(this, u"addTypeButton"_s, u"добавить тип..."_s);
    QPushButton* renameButton = MakeButton(this, u"renameButton"_s, u"изменить название"_s);
    QPushButton* priceButton = MakeButton(this, u"setPriceButton"_s, u"установить цену"_s);
    QPushButton* deleteButton = MakeButton(this, u"deleteButton"_s, u"удалить"_s);
    QPushButton* exportButton = MakeButton(this, u"exportButton"_s, u"экспорт данных"_s);
    QPushButton* closeButton = MakeButton(this, u"closeButton"_s, u"выход"_s);

    m_priceMenu->setObjectName(u"priceMenu"_s);
    m_exportMenu->setObjectName(u"exportMenu"_s);
    QAction* exportText = MakeAction(m_exportMenu, u"actionExportText"_s, u"в текстовый файл..."_s);
    QAction* exportSheet = MakeAction(m_exportMenu, u"actionExportSpreadsheet"_s, u"в Microsoft Excel"_s);

    connect(addButton, &QPushButton::clicked, this, &AppType::addType);
    connect(renameButton, &QPushButton::clicked, this, &AppType::renameType);
    connect(m_grid, &QTreeWidget::itemDoubleClicked, this, &AppType::renameType);
    // The menu has one action per category, made in buildHeader, and opens only when there is a
    // current line to price.
    connect(priceButton, &QPushButton::clicked, this, [this] {
        if (m_grid->currentItem())
            m_priceMenu->exec(QCursor::pos());
    });
    // Column 0 holds the names and has no price. A click on column 2 prices the category at index
    // 1.
    connect(m_grid->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column > 0 && column <= m_categoryIds.size() && m_grid->currentItem())
            setPrice(m_categoryIds.at(column - 1));
    });
    connect(deleteButton, &QPushButton::clicked, this, &AppType::deleteType);
    connect(exportButton, &QPushButton::clicked, this, [this] { m_exportMenu->exec(QCursor::pos()); });
    connect(exportText, &QAction::triggered, this, &AppType::exportText);
    connect(exportSheet, &QAction::triggered, this, &AppType::exportSpreadsheet);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* right = new QVBoxLayout;
    for (QPushButton* b : {addButton, renameButton, priceButton, deleteButton, exportButton})
        right->addWidget(b);
    right->addStretch();
    right->addWidget(closeButton);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(right);
    resize(640, 400);

    ApplyColors(this, m_settings);
    // buildHeader goes first: it clears the lines and fills the m_categoryIds that sizeColumns and
    // fillPrices walk. fillPrices goes last because it writes into the items loadLines makes.
    buildHeader();
    loadLines();
    sizeColumns();
    fillPrices();
}

// Progress is optional: until setProgress supplies a function, the percent is dropped.
void AppType::report(int percent) const
{
    if (m_progress)
        m_progress(percent);
}

// Compares what the columns need with the width the grid really has once laid out. With column 0
// at 150, four categories of 120 and a grid of 500, missing is 150 + 480 + 22 - 500 = 152, so a
// dialog 640 wide asks for 792.
void AppType::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Long category names get room first: the dialog widens, as far as the screen allows.
    const int missing = m_grid->columnWidth(0) + int(m_categoryIds.size()) * widestCategoryTitle() +
                        GridFrameAndScroll - m_grid->width();
    const QScreen* shownOn = screen();
    if (missing > 0 && shownOn)
        resize(qMin(width() + missing, shownOn->availableGeometry().width()), height());
    // Also needed when nothing was missing: no resize follows then, yet the shares must fit the
    // grid as shown.
    sizeColumns();
}

void AppType::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    sizeColumns();
}

// Measures the header texts, so buildHeader must have set them. A title of 100 pixels with a
// header margin of 4 needs 100 + 2 * 4 + 8 = 116. Without categories the result is 0.
int AppType::widestCategoryTitle() const
{
    const QFontMetrics metrics(m_grid->header()->font());
    const int padding =
        2 * m_grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_grid->header()) + 8;
    int widest = 0;
    for (int i = 1; i <= m_categoryIds.size(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(m_grid->headerItem()->text(i)) + padding);
    return widest;
}

void AppType::buildHeader()
{
    m_grid->clear();
    // Clearing deletes the actions the menu owns, and their connections to setPrice go with them.
    m_priceMenu->clear();
    m_categoryIds.clear();
    const QList<NamedRow> categories = m_book.categories();
    QStringList labels{u"Название типа устройства"_s};
    for (const NamedRow& c : categories) {
        labels << c.name;
        m_categoryIds << c.id;
        QAction* a = m_priceMenu->addAction(c.name);
        a->setObjectName(u"priceFor%1"_s.arg(c.id));
        a->setData(c.id);
        // Copied because c refers into the local list, which is gone by the time the action is
        // triggered.
        const qint64 id = c.id;
        connect(a, &QAction::triggered, this, [this, id] { setPrice(id); });
    }
    // Set explicitly because setHeaderLabels can raise the column count but not lower it; the
    // column of a deleted category would otherwise remain.
    m_grid->setColumnCount(int(labels.size()));
    m_grid->setHeaderLabels(labels);
    for (int i = 0; i < m_categoryIds.size(); ++i)
        m_grid->headerItem()->setData(i + 1, IdRole, m_categoryIds.at(i));
    m_grid->setColumnWidth(0, 150);
}

void AppType::loadLines()
{
    m_grid->clear();
    const QList<NamedRow> types = m_book.types();
    const QFontMetrics metrics(m_grid->font());
    for (const NamedRow& t : types) {
        auto* item = new RussianTreeItem(m_grid, QStringList{t.name});
        item->setData(0, IdRole, t.id);
        // editItem in renameType opens no editor on an item without this flag.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        const int width = metrics.horizontalAdvance(t.name);
        // Column 0 can grow here but not shrink: a name of 180 pixels widens it from 150 to 220,
        // while one of 250 or more leaves it as it is. sizeColumns has to run afterwards, since it
        // shares out what column 0 leaves.
        if (width < 250 && m_grid->columnWidth(0) < width + 40)
            m_grid->setColumnWidth(0, width + 40);
    }
    m_grid->sortItems(0, Qt::AscendingOrder);
}

// The category columns share what column 0 leaves of the grid, each at least as wide as
// its title; when the titles need more, the grid scrolls sideways.
void AppType::sizeColumns()
{
    // Without categories the division below would be by zero.
    if (m_categoryIds.isEmpty())
        return;
    // A grid of 622 with column 0 at 150 and three categories gives (622 - 150 - 22) / 3 = 150 for
    // a column. If the widest title needs 170, that wins, and the columns run 60 past the space.
    const int share = int(std::lround(double(m_grid->width() - m_grid->columnWidth(0) - GridFrameAndScroll) /
                                      double(m_categoryIds.size())));
    const int width = qMax(share, widestCategoryTitle());
    for (int i = 1; i <= m_categoryIds.size(); ++i)
        m_grid->setColumnWidth(i, width);
}

// Takes the prices in one reading and looks them up by type and category id. The ids come from the
// items, so the sorted order of the lines does not matter.
void AppType::fillPrices()
{
    const auto prices = m_book.prices();
    const QString suffix = CurrencySuffix(m_settings);
    for (int row = 0; row < m_grid->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_grid->topLevelItem(row);
        const qint64 type = item->data(0, IdRole).toLongLong();
        for (int i = 0; i < m_categoryIds.size(); ++i) {
            const auto it = prices.constFind({type, m_categoryIds.at(i)});
            // A pair without a price gets a blank written, so that a price removed since the last
            // filling does not stay in the cell.
            item->setText(i + 1, it == prices.cend() ? u" "_s : it->text() + suffix);
        }
    }
}

// Leaves the header alone, which suits changes to types and prices; a changed category list needs
// buildHeader first.
void AppType::reload()
{
    loadLines();
    sizeColumns();
    fillPrices();
}

void AppType::showOtherDesksWork()
{
    // Taken before the rebuild, which deletes the items; the type id identifies a line where its
    // row number may have changed.
    const ViewPlace place(m_grid, [](const QModelIndex& index) { return index.data(IdRole); });
    buildHeader();
    reload();
    place.restore(m_grid);
}

void AppType::setPrice(qint64 category)
{
    QTreeWidgetItem* line = m_grid->currentItem();
    if (!line)
        return;
    // No name means the category is no longer in the book, though the header may still show it.
    const std::optional<QString> categoryName = m_book.categoryName(category);
    if (!categoryName)
        return;
    const qint64 type = line->data(0, IdRole).toLongLong();
    // Read before the question opens and handed to the save, so that a price changed at another
    // desk while the question stands is noticed. The value offered for editing comes from the same
    // reading.
    const RowGuard read = m_book.watchPrice(type, category);
    const std::optional<Money> existing = TypesBook::priceOf(read);
    const std::optional<QString> text = AddEdit::ask(
        this, m_settings, u"Ремонт ["_s + line->text(0) + u"] категории ["_s + *categoryName + u"]"_s,
        u"Цена ремонта"_s, u"ОК"_s, existing ? existing->text() : u"0"_s);
    if (!text)
        return;
    // A plain "0" skips the parse and goes to the book as it is; other text must parse as Money.
    if (*text != u"0" && !Money::parse(*text)) {
        ShowInfo(TypesBook::badPriceMessage(), u"Типы устройств"_s, true);
        return;
    }
    // Refused over another desk's change: the grid then shows the price that stands.
    SaveOrTell(windowTitle(), [&] { m_book.setPrice(read, type, category, *text); });
    fillPrices();
}

void AppType::addType()
{
    const std::optional<QString> name =
        AddEdit::ask(this, m_settings, u"Добавление нового типа устройств"_s, u"Название"_s, u"Добавить"_s);
    if (name && m_book.addType(*name))
        reload();
}

// Opens the editor on column 0 whichever column was double-clicked. The name check and the write
// happen in the delegate's callbacks.
void AppType::renameType()
{
    if (QTreeWidgetItem* line = m_grid->currentItem())
        m_grid->editItem(line, 0);
}

void AppType::deleteType()
{
    QTreeWidgetItem* line = m_grid->currentItem();
    if (!line)
        return;
    const qint64 type = line->data(0, IdRole).toLongLong();
    // Asked first, so the user does not confirm a deletion that would then be refused.
    if (m_book.typeInUse(type)) {
        ShowInfo(
            u"Выбранный тип устройств уже используется в базе данных!\nМожет, стоит просто переименовать тип?"_s,
            u"Внимание"_s, true);
        return;
    }
    if (!AskYesNo(u"Вы действительно хотите удалить данный тип устройств?"_s, u"Удаление"_s,
                  DefaultAnswer::No))
        return;
    m_book.deleteType(type);
    reload();
}

void AppType::exportText()
{
    const QString path = interaction().saveFileName(
        this, u"Экспорт списка типов устройств в текстовый файл"_s, u"Текстовые файлы|*.txt"_s, u"txt"_s);
    if (path.isEmpty())
        return;
    setEnabled(false);
    // Paints the disabled state at once, because the loop below does not return to the event loop.
    repaint();
    // Runs on leaving the method, by an exception too, so the progress returns to 0 and the dialog
    // is enabled again.
    const auto enable = qScopeGuard([this] {
        report(0);
        setEnabled(true);
    });
    const int n = m_grid->topLevelItemCount();
    QStringList text{u"Список типов устройств"_s, QString()};
    for (int k = 0; k < n; ++k) {
        text << QString() << m_grid->topLevelItem(k)->text(0);
        // Three types report 33, 67 and 100. With an empty grid the loop is skipped, so n is not 0
        // here.
        report(int(std::lround((k + 1) * 100.0 / n)));
    }
    text << QString() << ExportFooter();
    WriteTextLines(path, text);
}

void AppType::exportSpreadsheet()
{
    setEnabled(false);
    repaint();
    const auto enable = qScopeGuard([this] { setEnabled(true); });
    QStringList names;
    for (int k = 0; k < m_grid->topLevelItemCount(); ++k)
        names << m_grid->topLevelItem(k)->text(0);
    // The names go out in the order of the grid, without prices; if no exporter was set, nothing
    // is exported.
    if (m_spreadsheetExport)
        m_spreadsheetExport(names);
}

} // namespace korvel

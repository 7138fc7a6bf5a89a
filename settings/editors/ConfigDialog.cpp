/*
 * Builds the settings window: a column of page buttons beside a stacked widget, with six built-in
 * pages followed by those registered through addPage(). The constructor creates the controls,
 * fills them from ConfigValues::load() by setValues() and then runs the schedule rule. Until OK is
 * pressed the controls themselves hold the edits, colours included, which live as decimal text in
 * the colour tree. save() first commits an open colour picker, then collects the controls with
 * values(), writes them to Settings and lets the added pages save. Button, stack and page numbers
 * are one index, so the order of creation matters.
 */
#include "settings/editors/ConfigDialog.h"

#include "access/Rights.h"
#include "data/Addition.h"
#include "data/Interaction.h"
#include "data/LinkLabel.h"
#include "data/WindowRoutines.h"
#include "settings/Settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// One registration made by addPage(). The name becomes the button's object name and is also the
// key by which a later registration replaces an earlier one.
struct AddedPage
{
    QString name;
    QString text;
    ConfigDialog::PageFactory factory;
};

// The list is a function-local static, created on the first call, so a page can be registered from
// another source file's static initialisation without depending on the order in which files are
// initialised.
QList<AddedPage>& addedPages()
{
    static QList<AddedPage> pages;
    return pages;
}

// Dynamic property that carries a control's help text. eventFilter() recognises a described
// control by the presence of this property.
constexpr const char* DescriptionProperty = "korvelDescription";

// Shown while the pointer is over no described control; describe() puts it in place of an empty
// text.
const QString IdleDescription =
    u"для получения краткого описания настройки, подведите курсор мышки к рассматриваемому пункту..."_s;

// The receiver is the context object of the connection, so onClick is no longer called once the
// receiver is destroyed. Without it a lambda capturing the dialog could outlive it.
LinkLabel* link(const QString& name, const QString& text, QObject* receiver, std::function<void()> onClick,
                QWidget* parent)
{
    auto* label = new LinkLabel(name, text, parent);
    QObject::connect(label, &LinkLabel::clicked, receiver, std::move(onClick));
    return label;
}

// The label's font is copied, made bold and set back, so family and size stay those of the
// surrounding style.
QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// The name becomes the object name, by which the control can be found; it is not shown to the
// user.
QLineEdit* lineEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QCheckBox* checkBox(const QString& name, const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

// The picker's named colours, as Windows colour values.
struct NamedColor
{
    // UTF-16 literals keep the table constexpr; they become QString when the picker is filled.
    const char16_t* name;
    int value;
};

// Red is in the low byte and blue in the high one, the reverse of the usual RRGGBB: "Красный" is
// 0x0000FF (255) and "Синий" is 0xFF0000 (16711680). The order here is the order of the picker's
// list.
constexpr NamedColor NamedColors[] = {
    // the standard colours
    {u"Черный", 0x000000},
    {u"Темно-красный", 0x000080},
    {u"Зеленый", 0x008000},
    {u"Оливковый", 0x008080},
    {u"Темно-синий", 0x800000},
    {u"Пурпурный", 0x800080},
    {u"Сине-зеленый", 0x808000},
    {u"Серый", 0x808080},
    {u"Серебристый", 0xC0C0C0},
    {u"Красный", 0x0000FF},
    {u"Салатовый", 0x00FF00},
    {u"Желтый", 0x00FFFF},
    {u"Синий", 0xFF0000},
    {u"Фуксия", 0xFF00FF},
    {u"Голубой", 0xFFFF00},
    {u"Белый", 0xFFFFFF},
    // the extended colours
    {u"Денежно-зеленый", 0xC0DCC0},
    {u"Небесно-голубой", 0xF0CAA6},
    {u"Кремовый", 0xF0FBFF},
    {u"Средне-серый", 0xA4A0A0},
};

// Last entry of the picker. It is added without item data, and pickerActivated() tells it from a
// real colour by this text together with the missing data.
const QString CustomColorEntry = u"Другой цвет..."_s;

QIcon swatch(int value)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(ColorFromWindows(value));
    return QIcon(pixmap);
}

} // namespace

// All pages have to exist before setValues(), which touches controls on each built-in page. The
// folder and colour choosers are kept as replaceable callables; their defaults give an empty
// string or an invalid colour when the user cancels, and the callers take that as "no change".
ConfigDialog::ConfigDialog(Settings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_chooseFolder([](QWidget* p, const QString& current) {
          return QFileDialog::getExistingDirectory(p, u"Каталог для резервных копий базы данных"_s, current);
      }),
      m_chooseColor([](QWidget* p, const QColor& current) { return QColorDialog::getColor(current, p); })
{
    setObjectName(u"configDialog"_s);
    setWindowTitle(u"Настройки программы"_s);

    auto* side = new QVBoxLayout;
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(u"configPages"_s);
    struct PageDef
    {
        const char16_t* name;
        const char16_t* text;
        QStyle::StandardPixmap icon;
        // Builder of the page, called on this dialog. It stores the page's controls in members and
        // returns the page widget for the stack.
        QWidget* (ConfigDialog::*build)();
    };
    // The position in this table is the page number that showPage() and run() take, so inserting
    // or moving a row renumbers the pages after it.
    const PageDef pages[] = {
        {u"pageMainButton", u"Главные настройки", QStyle::SP_ComputerIcon, &ConfigDialog::buildMainPage},
        {u"pageBackupButton", u"Резервирование", QStyle::SP_DialogSaveButton, &ConfigDialog::buildBackupPage},
        {u"pageTrashButton", u"Корзина", QStyle::SP_TrashIcon, &ConfigDialog::buildTrashPage},
        {u"pageModemButton", u"Модем", QStyle::SP_DriveNetIcon, &ConfigDialog::buildModemPage},
        {u"pageColorsButton", u"Цвета", QStyle::SP_DesktopIcon, &ConfigDialog::buildColorsPage},
        {u"pageOrganizationButton", u"Организация", QStyle::SP_DirHomeIcon,
         &ConfigDialog::buildOrganizationPage},
    };
    // The index is read before the button is appended, and one button and one page are added per
    // pass, so button i always opens stack page i. The lambda captures it by value because the
    // variable ends with the pass.
    for (const PageDef& def : pages) {
        const int index = int(m_pageButtons.size());
        // Page 5 is the organization page; a line sets it apart from the program's own settings.
        // The number must follow if the table's order changes.
        if (index == 5) {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            side->addWidget(line);
        }
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromUtf16(def.name));
        button->setText(QString::fromUtf16(def.text));
        button->setIcon(style()->standardIcon(def.icon));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QToolButton::clicked, this, [this, index] { showPage(index); });
        side->addWidget(button);
        m_pageButtons << button;
        m_pages->addWidget((this->*def.build)());
    }
    // Added pages continue the numbering from 6, in order of registration. The list is read here
    // once, so a page registered later appears in dialogs created after that, not in this one.
    for (const AddedPage& added : addedPages()) {
        const int index = int(m_pageButtons.size());
        auto* button = new QToolButton(this);
        button->setObjectName(added.name);
        button->setText(added.text);
        button->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QToolButton::clicked, this, [this, index] { showPage(index); });
        side->addWidget(button);
        m_pageButtons << button;
        // The page is kept twice: in the stack for display, and in m_addedPages so that save() can
        // reach it.
        ConfigPage* page = added.factory(settings, this);
        m_addedPages << page;
        m_pages->addWidget(page);
    }
    side->addStretch();

    auto* ok = new QPushButton(u"ОК"_s, this);
    ok->setObjectName(u"okButton"_s);
    auto* cancel = new QPushButton(u"Отмена"_s, this);
    cancel->setObjectName(u"cancelButton"_s);
    // OK goes to save() rather than straight to accept(); save() calls accept() itself after
    // writing.
    connect(ok, &QPushButton::clicked, this, &ConfigDialog::save);
    connect(cancel, &QPushButton::clicked, this, &ConfigDialog::reject);
    SetConfirmButton(ok);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* body = new QHBoxLayout;
    body->addLayout(side);
    body->addWidget(m_pages, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    setValues(ConfigValues::load(settings));
    showPage(0);
    // Needed explicitly: setValues() blocks the check box's signal, and checking a radio button
    // from code does not emit idClicked, so nothing else would enable the schedule controls or
    // work out the planned date.
    applyScheduleRule();
    ApplyColors(this, settings);
}

// Refused rights and a cancelled dialog both return false, so true means that the settings were
// saved. The check comes before the dialog is built, and a refused user never sees the window.
bool ConfigDialog::run(Settings& settings, int accountType, QWidget* parent, int page)
{
    if (!Rights::check(Command::Settings, accountType))
        return false;
    ConfigDialog dialog(settings, parent);
    dialog.showPage(page);
    return dialog.exec() == QDialog::Accepted;
}

// Builds the page and, at its end, attaches the hover descriptions. The description label has to
// be created before the filters are installed, as eventFilter() writes to it.
QWidget* ConfigDialog::buildMainPage()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);

    layout->addWidget(heading(u"Расположение базы данных"_s, page));
    m_basePathLabel = new QLabel(u"Расположение базы"_s, page);
    m_basePathLabel->setObjectName(u"basePathLabel"_s);
    m_basePath = lineEdit(u"basePathEdit"_s, page);
    m_basePathLabel->setBuddy(m_basePath);
    layout->addWidget(m_basePathLabel);
    layout->addWidget(m_basePath);
    // Stands in for the path box and its link when the data is on a server. It starts hidden, and
    // setValues() decides which of the two is visible.
    m_serverLabel = new QLabel(page);
    m_serverLabel->setObjectName(u"serverLabel"_s);
    m_serverLabel->setWordWrap(true);
    m_serverLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_serverLabel->hide();
    layout->addWidget(m_serverLabel);
    m_changeBasePath = link(
        u"changeBasePathLink"_s, u"Сменить путь к базе данных..."_s, this, [this] { chooseDatabase(); },
        page);
    layout->addWidget(m_changeBasePath);

    layout->addWidget(heading(u"Дополнительные настройки"_s, page));
    auto* money = new QHBoxLayout;
    m_moneyLabel = new QLabel(u"Рабочая денежная единица"_s, page);
    m_moneyLabel->setObjectName(u"moneyLabel"_s);
    m_moneyValue = lineEdit(u"moneyValueEdit"_s, page);
    m_moneyLabel->setBuddy(m_moneyValue);
    money->addWidget(m_moneyLabel);
    money->addWidget(m_moneyValue);
    money->addStretch();
    layout->addLayout(money);
    m_autoFilter =
        checkBox(u"autoFilterCheck"_s, u"применять при запуске фильтр по текущим году и месяцу"_s, page);
    m_compress = checkBox(u"compressCheck"_s, u"сжимать базу данных на выходе из программы"_s, page);
    m_tray = checkBox(u"trayCheck"_s, u"минимизировать программу в system tray"_s, page);
    m_longColor = checkBox(u"longColorCheck"_s, u"выделять цветом залежавшиеся устройства"_s, page);
    for (QCheckBox* box : {m_autoFilter, m_compress, m_tray, m_longColor})
        layout->addWidget(box);
    auto* keep = new QHBoxLayout;
    m_keepDaysLabel = new QLabel(u"Хранить созданные документы, дней"_s, page);
    m_keepDaysLabel->setObjectName(u"keepDaysLabel"_s);
    m_keepDays = new QSpinBox(page);
    m_keepDays->setObjectName(u"keepDaysEdit"_s);
    m_keepDays->setRange(0, 3650);
    // A spin box shows the special text at its minimum, so 0 reads as "всегда" while the stored
    // value remains 0.
    m_keepDays->setSpecialValueText(u"всегда"_s);
    m_keepDaysLabel->setBuddy(m_keepDays);
    keep->addWidget(m_keepDaysLabel);
    keep->addWidget(m_keepDays);
    keep->addStretch();
    layout->addLayout(keep);
    auto* output = new QHBoxLayout;
    m_documentOutputLabel = new QLabel(u"Документы из меню \"Документы\""_s, page);
    m_documentOutputLabel->setObjectName(u"documentOutputLabel"_s);
    m_documentOutput = new QComboBox(page);
    m_documentOutput->setObjectName(u"documentOutputCombo"_s);
    // The index in this list is the stored number, 0 to 4. Reordering the entries would change the
    // meaning of settings already saved; a new way belongs at the end.
    m_documentOutput->addItems({u"просматривать, если нет табличной программы"_s,
                                u"открывать в табличной программе"_s, u"просматривать перед печатью"_s,
                                u"сразу печатать"_s, u"сохранять в PDF"_s});
    m_documentOutputLabel->setBuddy(m_documentOutput);
    output->addWidget(m_documentOutputLabel);
    output->addWidget(m_documentOutput);
    output->addStretch();
    layout->addLayout(output);

    auto* group = new QGroupBox(u"Описание настройки"_s, page);
    auto* groupLayout = new QVBoxLayout(group);
    m_description = new QLabel(group);
    m_description->setObjectName(u"descriptionLabel"_s);
    m_description->setWordWrap(true);
    m_description->setMinimumHeight(60);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    groupLayout->addWidget(m_description);
    layout->addWidget(group);
    layout->addStretch();
    // An empty text puts the label in its idle state from the start, before the pointer has
    // entered anything.
    describe(QString());

    // Where a setting has a caption label, the text hangs on the label and not on the edit box, so
    // the description appears while the pointer is over the caption.
    const std::pair<QWidget*, const char16_t*> described[] = {
        {m_autoFilter,
         u"При запуске программы ставит глобальный фильтр на базу данных по текущему месяцу и году. "
         u"Полезно отмечать при большом объеме базы данных."},
        {m_moneyLabel, u"Всюду при упоминании денежной единицы будет стоять прописанная здесь Вами денежная "
                       u"единица."},
        {m_compress,
         u"Сжимает базу данных на выходе из программы. Несущественно замедляет выход из программы. "
         u"Рекомендуется отмечать при больших объемах работы с программой за один запуск."},
        {m_tray,
         u"При сворачивании программы, сворачивает ее в system tray (в значок рядом с часами). Опция на "
         u"любителя."},
        {m_longColor, u"Выделяет другим цветом отремонтированные устройства, которые долго не забирает "
                      u"заказчик. Сильно замедляет работу программы в разделе \"отремонтированные\"."},
        {m_keepDaysLabel,
         u"Квитанции и выгрузки таблиц содержат данные клиентов. При запуске программа удаляет из папки "
         u"документов созданные ею документы старше указанного числа дней; 0 - хранить всегда."},
        {m_documentOutputLabel,
         u"Что делают команды меню \"Документы\" с готовым документом: открывают его в табличной "
         u"программе, показывают для печати, сразу печатают на принтер из настроек принтера или "
         u"сохраняют в PDF. По умолчанию документ показывается для печати, если на компьютере нет "
         u"программы для файлов .xlsx. Остальные способы всегда под рукой в меню \"Документы\"."},
        {m_basePathLabel,
         u"Рабочее местоположение базы данных. По умолчанию - база в папке, куда установлена "
         u"программу. Можно использовать сетевое расположение базы данных для работы на "
         u"нескольких компьютерах."},
    };
    // Both steps are needed: the property holds the text, and the filter brings the widget's Enter
    // and Leave events to this dialog.
    for (const auto& [widget, text] : described) {
        widget->setProperty(DescriptionProperty, QString::fromUtf16(text));
        widget->installEventFilter(this);
    }
    return page;
}

// Builds the backup folder box and the schedule. The controls that depend on "Включить" are
// enabled and disabled by applyScheduleRule(), not here.
QWidget* ConfigDialog::buildBackupPage()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);

    layout->addWidget(heading(u"Каталог для резервных копий базы данных"_s, page));
    auto* dirLabel = new QLabel(u"Каталог"_s, page);
    m_backupDir = lineEdit(u"backupDirEdit"_s, page);
    dirLabel->setBuddy(m_backupDir);
    layout->addWidget(dirLabel);
    layout->addWidget(m_backupDir);
    layout->addWidget(link(
        u"changeBackupDirLink"_s, u"Сменить каталог для хранения резервных копий..."_s, this,
        [this] { chooseBackupFolder(); }, page));

    layout->addWidget(heading(u"Автоматическое резервирование"_s, page));
    auto* schedule = new QGridLayout;
    m_backupAuto = checkBox(u"backupAutoCheck"_s, u"Включить"_s, page);
    schedule->addWidget(m_backupAuto, 0, 0);
    m_schedule = new QButtonGroup(this);
    const std::pair<const char16_t*, const char16_t*> choices[] = {
        {u"dailyRadio", u"ежедневно"},
        {u"weeklyRadio", u"еженедельно"},
        {u"monthlyRadio", u"ежемесячно"},
        {u"atExitRadio", u"на выходе из программы"},
    };
    // The id serves as the button's number in the group, as the stored automateType and as the
    // grid row. The four choices therefore have to stand in the order of the ConfigValues
    // constants, which must run without gaps from Daily to AtExit.
    int id = ConfigValues::Daily;
    for (const auto& [name, text] : choices) {
        auto* radio = new QRadioButton(QString::fromUtf16(text), page);
        radio->setObjectName(QString::fromUtf16(name));
        m_schedule->addButton(radio, id);
        schedule->addWidget(radio, id, 0);
        ++id;
    }
    // A choice to fall back on: when a stored type matches no button, setValues() leaves the
    // current one checked.
    m_schedule->button(ConfigValues::Daily)->setChecked(true);
    m_inSilent = checkBox(u"inSilentCheck"_s, u"Резервировать молча"_s, page);
    schedule->addWidget(m_inSilent, 5, 0);

    m_plannedCaption = new QLabel(u"Резервирование намечено на"_s, page);
    m_plannedCaption->setObjectName(u"plannedCaption"_s);
    m_plannedLabel = new QLabel(u"не включено"_s, page);
    m_plannedLabel->setObjectName(u"plannedLabel"_s);
    schedule->addWidget(m_plannedCaption, 1, 1);
    schedule->addWidget(m_plannedLabel, 2, 1);
    schedule->setColumnStretch(1, 1);
    layout->addLayout(schedule);
    layout->addStretch();

    // toggled also fires when the box is set from code, which is why setValues() blocks it;
    // idClicked fires on a user's click alone.
    connect(m_backupAuto, &QCheckBox::toggled, this, &ConfigDialog::applyScheduleRule);
    connect(m_schedule, &QButtonGroup::idClicked, this, &ConfigDialog::applyScheduleRule);
    return page;
}

QWidget* ConfigDialog::buildTrashPage()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(u"Параметры корзины"_s, page));
    m_trash = new QSlider(Qt::Horizontal, page);
    m_trash->setObjectName(u"trashSlider"_s);
    // 52 positions, 0 to 51. The position itself is stored, and ConfigValues::trashText() turns it
    // into the words under the slider.
    m_trash->setRange(0, 51);
    m_trash->setSingleStep(1);
    m_trash->setPageStep(1);
    m_trash->setTickPosition(QSlider::TicksBelow);
    m_trashLabel = new QLabel(page);
    m_trashLabel->setObjectName(u"trashLabel"_s);
    m_trashLabel->setAlignment(Qt::AlignHCenter);
    // valueChanged is silent when the position stays the same, so this alone would leave the label
    // blank for a stored 0, the slider's starting position. setValues() sets the text directly for
    // that reason.
    connect(m_trash, &QSlider::valueChanged, this,
            [this](int position) { m_trashLabel->setText(ConfigValues::trashText(position)); });
    m_trashAutoEmpty = checkBox(u"trashAutoEmptyCheck"_s, u"Очищать корзину на выходе из программы"_s, page);
    layout->addWidget(m_trash);
    layout->addWidget(m_trashLabel);
    layout->addWidget(m_trashAutoEmpty);
    layout->addStretch();
    auto* note = new QLabel(u"Примечание: очистка корзины происходит ТОЛЬКО на выходе из программы"_s, page);
    note->setWordWrap(true);
    layout->addWidget(note);
    return page;
}

QWidget* ConfigDialog::buildModemPage()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(u"Настройка COM-порта модема"_s, page));
    auto* port = new QHBoxLayout;
    auto* portLabel = new QLabel(u"COM-port модема"_s, page);
    m_comPort = new QComboBox(page);
    m_comPort->setObjectName(u"comPortCombo"_s);
    // Entry i stands for port i + 1; setValues() and values() convert between the two and rely on
    // these four entries in this order.
    m_comPort->addItems({u"COM1"_s, u"COM2"_s, u"COM3"_s, u"COM4"_s});
    portLabel->setBuddy(m_comPort);
    port->addWidget(portLabel);
    port->addWidget(m_comPort);
    port->addStretch();
    layout->addLayout(port);

    layout->addWidget(heading(u"Тип набора номера"_s, page));
    // The two radio buttons exclude each other because they share the page as parent, so no button
    // group is needed.
    m_tone = new QRadioButton(u"тональный набор"_s, page);
    m_tone->setObjectName(u"toneRadio"_s);
    m_pulse = new QRadioButton(u"пульсовый набор"_s, page);
    m_pulse->setObjectName(u"pulseRadio"_s);
    m_pulse->setChecked(true);
    layout->addWidget(m_tone);
    layout->addWidget(m_pulse);
    layout->addStretch();
    return page;
}

// Builds a two-level tree from colorRows(): a heading per group and a row per colour. The value
// column stays empty until setValues() fills it.
QWidget* ConfigDialog::buildColorsPage()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    m_colorTree = new QTreeWidget(page);
    m_colorTree->setObjectName(u"colorTree"_s);
    m_colorTree->setColumnCount(2);
    m_colorTree->setHeaderLabels({u"Цвет"_s, u"Значение"_s});
    // A double click opens the colour picker, so it must not collapse a branch as well.
    m_colorTree->setExpandsOnDoubleClick(false);
    m_colorTree->setColumnWidth(0, 290);
    m_colorTree->setMinimumWidth(540);
    QTreeWidgetItem* group = nullptr;
    QString groupName;
    for (std::size_t i = 0; i < colorRows().size(); ++i) {
        const ColorRow& row = colorRows()[i];
        // A new heading starts whenever the group name differs from the previous row's. Rows of
        // one group must therefore be adjacent in colorRows(); a group split in two would get two
        // headings.
        if (!group || groupName != QString::fromUtf16(row.group)) {
            groupName = QString::fromUtf16(row.group);
            group = new QTreeWidgetItem(m_colorTree, {groupName});
            // The negative number marks a heading, for which openColorPicker() opens nothing.
            group->setData(0, Qt::UserRole, -1);
        }
        auto* item = new QTreeWidgetItem(group, {QString::fromUtf16(row.caption), QString()});
        item->setData(0, Qt::UserRole, int(i));
        // Item i belongs to colorRows()[i] and to colors[i] in ConfigValues; setValues() and
        // values() depend on this match.
        m_colorItems << item;
    }
    m_colorTree->expandAll();
    layout->addWidget(m_colorTree);

    connect(m_colorTree, &QTreeWidget::itemDoubleClicked, this, [this] { openColorPicker(); });
    // Moving to another row keeps the colour picked so far. The comparison leaves the picker open
    // when the current item is the one being edited.
    connect(m_colorTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (m_picker && current != m_pickerItem)
            commitColorPicker();
    });
    return page;
}

QWidget* ConfigDialog::buildOrganizationPage()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    auto addBox = [page](QGridLayout* grid, const QString& label, const QString& name) {
        auto* edit = lineEdit(name, page);
        auto* caption = new QLabel(label, page);
        caption->setBuddy(edit);
        // rowCount() gives the next free row, so boxes stack in call order. An empty grid already
        // counts one row, so the first box lands in row 1.
        const int row = grid->rowCount();
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    layout->addWidget(heading(u"Информация об организации"_s, page));
    auto* org = new QGridLayout;
    m_orgName = addBox(org, u"Название организации"_s, u"orgNameEdit"_s);
    m_orgAddress = addBox(org, u"Адрес"_s, u"orgAddressEdit"_s);
    m_orgPhone = addBox(org, u"Телефон"_s, u"orgPhoneEdit"_s);
    m_orgFax = addBox(org, u"Факс"_s, u"orgFaxEdit"_s);
    m_orgEMail = addBox(org, u"E-mail"_s, u"orgEMailEdit"_s);
    layout->addLayout(org);
    layout->addWidget(heading(u"Должностные лица"_s, page));
    auto* people = new QGridLayout;
    m_orgDirector = addBox(people, u"Директор"_s, u"orgDirectorEdit"_s);
    m_orgAccounter = addBox(people, u"Главный бухгалтер"_s, u"orgAccounterEdit"_s);
    layout->addLayout(people);
    layout->addStretch();
    return page;
}

// The single list of settings that map directly to a text box or check box, walked in both
// directions: setValues() passes const values with ShowValue, values() passes its own copy with
// TakeValue. A new setting of this kind needs one line here. Settings that need conversion or a
// special order are handled separately in both methods.
template <typename Values, typename Visit> void ConfigDialog::eachPlainControl(Values& v, Visit&& visit) const
{
    visit(m_basePath, v.basePath);
    visit(m_moneyValue, v.moneyValue);
    visit(m_autoFilter, v.autoFilterApply);
    visit(m_compress, v.compressBase);
    visit(m_tray, v.minimizeToTray);
    visit(m_longColor, v.longColor);
    visit(m_backupDir, v.backupDir);
    visit(m_inSilent, v.inSilent);
    visit(m_trashAutoEmpty, v.trashAutoEmpty);
    visit(m_orgName, v.orgName);
    visit(m_orgAddress, v.orgAddress);
    visit(m_orgPhone, v.orgPhone);
    visit(m_orgFax, v.orgFax);
    visit(m_orgEMail, v.orgEMail);
    visit(m_orgDirector, v.orgDirector);
    visit(m_orgAccounter, v.orgAccounter);
}

namespace {

// Visitor from values to controls. The overload is chosen by the control's type, so a pair whose
// types don't fit fails to compile.
struct ShowValue
{
    void operator()(QLineEdit* edit, const QString& text) const { edit->setText(text); }
    void operator()(QCheckBox* box, bool on) const { box->setChecked(on); }
};

// Visitor from controls to values. The second parameter is a reference to the field, which is how
// the result gets out.
struct TakeValue
{
    void operator()(QLineEdit* edit, QString& text) const { text = edit->text(); }
    void operator()(QCheckBox* box, bool& on) const { on = box->isChecked(); }
};

} // namespace

// Fills the controls without writing to Settings. It does not run the schedule rule, which the
// constructor calls afterwards.
void ConfigDialog::setValues(const ConfigValues& v)
{
    eachPlainControl(v, ShowValue());
    // A desk on a server shows where the register is; no file is chosen or written there.
    m_server = v.server;
    m_serverLabel->setText(m_server);
    m_serverLabel->setVisible(!m_server.isEmpty());
    m_basePath->setVisible(m_server.isEmpty());
    m_changeBasePath->setVisible(m_server.isEmpty());
    {
        // The schedule rule runs once after all controls are set, not on each of them.
        const QSignalBlocker block(m_backupAuto);
        m_backupAuto->setChecked(v.backupAuto);
    }
    // button() returns null for an id that is not in the group, and then the checked choice stays
    // as it was.
    if (QAbstractButton* choice = m_schedule->button(v.automateType))
        choice->setChecked(true);
    m_keepDays->setValue(v.outputKeepDays);
    // Out-of-range numbers go to the nearest entry: with five entries, -1 becomes 0 and 7 becomes
    // 4. Unclamped, a bad index would leave the box without a choice.
    m_documentOutput->setCurrentIndex(std::clamp(v.documentOutput, 0, m_documentOutput->count() - 1));
    m_trash->setValue(v.trashHowMuch);
    // The position is read back from the slider, which limits it to 0..51, so the text matches
    // what is shown: a stored 60 gives the text for 51.
    m_trashLabel->setText(ConfigValues::trashText(m_trash->value()));
    // A number outside 1..4 leaves the list without a choice.
    m_comPort->setCurrentIndex(v.comPort >= 1 && v.comPort <= 4 ? v.comPort - 1 : -1);
    (v.toneDialing ? m_tone : m_pulse)->setChecked(true);
    // Colours are shown as decimal Windows values, so pure red appears as 255. This text is the
    // working copy that the picker changes and values() reads.
    for (int i = 0; i < m_colorItems.size(); ++i)
        m_colorItems.at(i)->setText(1, QString::number(v.colors[std::size_t(i)]));
}

// The reverse of setValues(), without side effects on the controls. A colour still open in the
// picker is not included; save() commits it beforehand.
ConfigValues ConfigDialog::values() const
{
    ConfigValues v;
    eachPlainControl(v, TakeValue());
    v.server = m_server;
    // With a server in use the path box is hidden but may still hold text, so the path is returned
    // empty. The server itself cannot be edited here and passes through unchanged.
    if (!m_server.isEmpty())
        v.basePath.clear();
    v.backupAuto = m_backupAuto->isChecked();
    // checkedId() is -1 when no button is checked; that is returned as 0.
    v.automateType = qMax(0, m_schedule->checkedId());
    // Taken from the member that applyScheduleRule() calculates, not parsed back from the label.
    v.plannedDate = m_plannedDate;
    v.outputKeepDays = m_keepDays->value();
    v.documentOutput = m_documentOutput->currentIndex();
    v.trashHowMuch = m_trash->value();
    // COM1 at index 0 gives 1; no choice is index -1 and gives 0.
    v.comPort = m_comPort->currentIndex() + 1;
    v.toneDialing = m_tone->isChecked();
    for (int i = 0; i < m_colorItems.size(); ++i)
        v.colors[std::size_t(i)] = m_colorItems.at(i)->text(1).toInt();
    return v;
}

int ConfigDialog::currentPage() const
{
    return m_pages->currentIndex();
}

// Shows the page and underlines its button, clearing the underline on the others. Numbers 0 to 5
// are the built-in pages, and added ones follow.
void ConfigDialog::showPage(int index)
{
    m_pages->setCurrentIndex(index);
    for (int i = 0; i < m_pageButtons.size(); ++i) {
        QFont f = m_pageButtons.at(i)->font();
        f.setUnderline(i == index);
        m_pageButtons.at(i)->setFont(f);
    }
}

// Brings the schedule controls in line with the check box and recalculates the planned date from
// today. It runs on each toggle of the box, on a click on a schedule choice and once at the end of
// construction.
void ConfigDialog::applyScheduleRule()
{
    const bool on = m_backupAuto->isChecked();
    for (QAbstractButton* radio : m_schedule->buttons())
        radio->setEnabled(on);
    m_inSilent->setEnabled(on);
    m_plannedCaption->setEnabled(on);
    m_plannedLabel->setEnabled(on);
    if (!on)
        return; // the label keeps its last text
    const int type = m_schedule->checkedId();
    m_plannedDate = ConfigValues::plannedBackup(type, QDate::currentDate());
    // A valid date is shown in the locale's short form. Without one, the at-exit choice has its
    // own wording, and for other types the label is left as it was.
    if (m_plannedDate.isValid())
        m_plannedLabel->setText(QLocale().toString(m_plannedDate, QLocale::ShortFormat));
    else if (type == ConfigValues::AtExit)
        m_plannedLabel->setText(u"на выходе из программы"_s);
}

// Changes just the text in the path box; the new path reaches Settings with save(). An empty
// result, as on cancel, keeps the old path.
void ConfigDialog::chooseDatabase()
{
    const QString path =
        interaction().openFileName(this, u"Выбор базы данных"_s, u"База данных|*.dat"_s, u"dat"_s);
    if (!path.isEmpty())
        m_basePath->setText(path);
}

void ConfigDialog::chooseBackupFolder()
{
    if (!m_chooseFolder)
        return;
    const QString folder = m_chooseFolder(this, m_backupDir->text());
    if (!folder.isEmpty())
        m_backupDir->setText(folder);
}

// An empty text selects the idle hint and disables the label, which greys it and sets it apart
// from a real description.
void ConfigDialog::describe(const QString& text)
{
    m_description->setText(text.isEmpty() ? IdleDescription : text);
    m_description->setEnabled(!text.isEmpty());
}

// Watches without consuming: the event always goes on to QDialog, so the described controls keep
// their normal behaviour. A widget without the property yields an invalid QVariant and is skipped.
bool ConfigDialog::eventFilter(QObject* watched, QEvent* event)
{
    const QVariant text = watched->property(DescriptionProperty);
    if (text.isValid()) {
        if (event->type() == QEvent::Enter)
            describe(text.toString());
        else if (event->type() == QEvent::Leave)
            describe(QString());
    }
    return QDialog::eventFilter(watched, event);
}

// Lays a combo box over the value cell of the current row. The picker lives until
// commitColorPicker() or removeColorPicker() deletes it, and m_picker being non-null means that
// one is open.
void ConfigDialog::openColorPicker()
{
    // Closes a picker that is still open, so there is never more than one and m_picker does not
    // lose its widget. It must precede the reading of the value, since it may have just changed
    // this same row.
    commitColorPicker();
    QTreeWidgetItem* item = m_colorTree->currentItem();
    if (!item || item->data(0, Qt::UserRole).toInt() < 0)
        return;

    const int value = item->text(1).toInt();
    m_picker = new QComboBox(m_colorTree->viewport());
    m_picker->setObjectName(u"colorPicker"_s);
    m_pickerItem = item;
    // count() is taken before the entry is added and so equals the index it will get: for the
    // value 255 the nine entries before "Красный" make preset 9.
    int preset = -1;
    for (const NamedColor& c : NamedColors) {
        if (c.value == value)
            preset = m_picker->count();
        m_picker->addItem(swatch(c.value), QString::fromUtf16(c.name), c.value);
    }
    if (preset < 0) {
        // A colour of no name (or a system colour) stays offered as it is.
        m_picker->insertItem(0, swatch(value), QString::number(value), value);
        preset = 0;
    }
    // Deliberately added without data: that is what separates it from a colour and makes
    // commitColorPicker() ignore it.
    m_picker->addItem(CustomColorEntry);
    m_picker->setCurrentIndex(preset);
    m_pickerLastIndex = preset;
    // activated reports the user's choices alone, so the setCurrentIndex() calls here and in
    // pickerActivated() do not call the slot again.
    connect(m_picker, &QComboBox::activated, this, &ConfigDialog::pickerActivated);

    // From 300 to 506 pixels from the tree's left edge, 3 pixels above the row.
    const QRect row = m_colorTree->visualItemRect(item);
    // The combo box is a child of the viewport, whose coordinates differ from the tree's, so the x
    // position has to be translated; visualItemRect() is already in viewport coordinates.
    const QPoint origin = m_colorTree->viewport()->mapFrom(m_colorTree, QPoint(300, 0));
    const int height = qMax(m_picker->sizeHint().height(), row.height() + 6);
    m_picker->setGeometry(origin.x(), row.top() - 3, 206, height);
    m_picker->show();
    m_picker->setFocus();
}

// An ordinary colour is just remembered as the last good choice; the tree row changes at commit.
// The custom entry opens the colour dialog and adds its result to the list as a new entry.
void ConfigDialog::pickerActivated(int index)
{
    if (m_picker->itemText(index) != CustomColorEntry || m_picker->itemData(index).isValid()) {
        m_pickerLastIndex = index;
        return;
    }
    const int current = m_picker->itemData(m_pickerLastIndex).toInt();
    const QColor chosen = m_chooseColor ? m_chooseColor(this, ColorFromWindows(current)) : QColor();
    // Cancelled, or no chooser set: the list goes back to the last real colour, so the custom
    // entry does not remain selected.
    if (!chosen.isValid()) {
        m_picker->setCurrentIndex(m_pickerLastIndex);
        return;
    }
    const int value = WindowsFromColor(chosen);
    // Inserted in front of the custom entry, which stays last. With the 20 named colours it is at
    // index 20; the new colour takes 20 and the custom entry moves to 21.
    m_picker->insertItem(index, swatch(value), QString::number(value), value);
    m_picker->setCurrentIndex(index);
    m_pickerLastIndex = index;
}

// Writes the selected colour into the tree row and closes the picker; does nothing when none is
// open. If the custom entry is current there is no data, and the row keeps its value.
void ConfigDialog::commitColorPicker()
{
    if (!m_picker)
        return;
    const QVariant value = m_picker->currentData();
    if (value.isValid())
        m_pickerItem->setText(1, QString::number(value.toInt()));
    removeColorPicker();
}

// Closes the picker and drops its choice. m_pickerItem is just cleared, not deleted, because the
// tree owns the item.
void ConfigDialog::removeColorPicker()
{
    if (!m_picker)
        return;
    delete m_picker;
    m_picker = nullptr;
    m_pickerItem = nullptr;
    m_pickerLastIndex = -1;
}

void ConfigDialog::addPage(const QString& buttonName, const QString& text, PageFactory factory)
{
    QList<AddedPage>& pages = addedPages();
    // A second registration under the same name replaces the first instead of adding another
    // button. The replacement goes to the end of the list, so it may change its place among the
    // added pages.
    pages.erase(std::remove_if(pages.begin(), pages.end(),
                               [&buttonName](const AddedPage& p) { return p.name == buttonName; }),
                pages.end());
    pages.append({buttonName, text, std::move(factory)});
}

// The picker comes first, or its colour would be missing from values(). The added pages write
// after the built-in ones, so for a setting that both write, the added page's value is the one
// that stays.
void ConfigDialog::save()
{
    commitColorPicker();
    values().save(m_settings);
    for (ConfigPage* page : std::as_const(m_addedPages))
        page->save(m_settings);
    accept();
}

// Also reached by Escape and by closing the window, as QDialog sends both here. The open picker is
// removed without committing, and save() is not called.
void ConfigDialog::reject()
{
    removeColorPicker();
    QDialog::reject();
}

} // namespace korvel

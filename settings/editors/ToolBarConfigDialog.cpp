#include "settings/editors/ToolBarConfigDialog.h"

#include "data/WindowRoutines.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {
QToolButton* arrow(QWidget* parent, Qt::ArrowType type, const QString& name)
{
    auto* b = new QToolButton(parent);
    b->setArrowType(type);
    b->setObjectName(name);
    return b;
}
} // namespace

ToolBarConfigDialog::ToolBarConfigDialog(Database& db, const Settings& settings,
                                         std::function<QIcon(int)> icons, QWidget* parent)
    : QDialog(parent), m_db(db), m_icons(std::move(icons)),
      m_editing(ToolBarLayout::available(db), ToolBarLayout::visible(db)), m_available(new QListWidget(this)),
      m_visible(new QListWidget(this))
{
    setWindowTitle(u"Настройка кнопок ToolBar'а"_s);
    setObjectName(u"toolBarConfigDialog"_s);
    m_available->setObjectName(u"availableButtons"_s);
    m_visible->setObjectName(u"visibleButtons"_s);
    auto* toVisible = arrow(this, Qt::RightArrow, u"showButton"_s);
    auto* toHidden = arrow(this, Qt::LeftArrow, u"hideButton"_s);
    auto* up = arrow(this, Qt::UpArrow, u"buttonUp"_s);
    auto* down = arrow(this, Qt::DownArrow, u"buttonDown"_s);
    auto* applyButton = new QPushButton(u"применить"_s, this);
    applyButton->setObjectName(u"applyButtons"_s);
    auto* exitButton = new QPushButton(u"выход"_s, this);
    exitButton->setObjectName(u"exitButtons"_s);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(u"возможные кнопки"_s, this), 0, 0);
    grid->addWidget(new QLabel(u"видимые кнопки"_s, this), 0, 2);
    grid->addWidget(m_available, 1, 0, 4, 1);
    grid->addWidget(toVisible, 2, 1);
    grid->addWidget(toHidden, 3, 1);
    grid->addWidget(m_visible, 1, 2, 4, 1);
    grid->addWidget(up, 2, 3);
    grid->addWidget(down, 3, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(applyButton);
    buttons->addWidget(exitButton);
    grid->addLayout(buttons, 5, 0, 1, 4);

    connect(toVisible, &QToolButton::clicked, this, &ToolBarConfigDialog::showSelected);
    connect(toHidden, &QToolButton::clicked, this, &ToolBarConfigDialog::hideSelected);
    connect(up, &QToolButton::clicked, this, &ToolBarConfigDialog::moveUp);
    connect(down, &QToolButton::clicked, this, &ToolBarConfigDialog::moveDown);
    connect(m_available, &QListWidget::itemDoubleClicked, this, &ToolBarConfigDialog::showSelected);
    connect(m_visible, &QListWidget::itemDoubleClicked, this, &ToolBarConfigDialog::hideSelected);
    connect(applyButton, &QPushButton::clicked, this, &ToolBarConfigDialog::apply);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    refill(-1);
    ApplyColors(this, settings);
}

void ToolBarConfigDialog::refill(int visibleRow)
{
    auto fill = [this](QListWidget* list, const QList<ToolBarEntry>& entries) {
        list->clear();
        for (const ToolBarEntry& e : entries) {
            auto* item = new QListWidgetItem(e.name, list);
            if (!e.separator && m_icons)
                item->setIcon(m_icons(e.image));
        }
    };
    fill(m_available, m_editing.available());
    fill(m_visible, m_editing.visible());
    if (visibleRow >= 0)
        m_visible->setCurrentRow(visibleRow);
}

void ToolBarConfigDialog::showSelected()
{
    if (m_available->currentItem() && m_editing.show(m_available->currentRow()))
        refill(-1);
}

void ToolBarConfigDialog::hideSelected()
{
    if (m_visible->currentItem() && m_editing.hide(m_visible->currentRow()))
        refill(-1);
}

void ToolBarConfigDialog::moveUp()
{
    if (!m_visible->currentItem())
        return;
    const int row = m_editing.moveUp(m_visible->currentRow());
    if (row >= 0)
        refill(row);
}

void ToolBarConfigDialog::moveDown()
{
    if (!m_visible->currentItem())
        return;
    const int row = m_editing.moveDown(m_visible->currentRow());
    if (row >= 0)
        refill(row);
}

void ToolBarConfigDialog::apply()
{
    ToolBarLayout::save(m_db, m_editing.visible());
    accept();
}

} // namespace korvel

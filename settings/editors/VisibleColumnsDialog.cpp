#include "settings/editors/VisibleColumnsDialog.h"

#include "data/Interaction.h"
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

VisibleColumnsDialog::VisibleColumnsDialog(Database& db, const Settings& settings, QWidget* parent)
    : QDialog(parent), m_db(db), m_choice(ColumnChoice::load(db)), m_hidden(new QListWidget(this)),
      m_visible(new QListWidget(this))
{
    setWindowTitle(u"Список видимых колонок"_s);
    setObjectName(u"visibleColumnsDialog"_s);
    m_hidden->setObjectName(u"hiddenColumns"_s);
    m_visible->setObjectName(u"visibleColumns"_s);
    auto* toVisible = arrow(this, Qt::RightArrow, u"showColumn"_s);
    auto* toHidden = arrow(this, Qt::LeftArrow, u"hideColumn"_s);
    auto* up = arrow(this, Qt::UpArrow, u"columnUp"_s);
    auto* down = arrow(this, Qt::DownArrow, u"columnDown"_s);
    auto* applyButton = new QPushButton(u"применить"_s, this);
    applyButton->setObjectName(u"applyColumns"_s);
    auto* exitButton = new QPushButton(u"выход"_s, this);
    exitButton->setObjectName(u"exitColumns"_s);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(u"возможные поля"_s, this), 0, 0);
    grid->addWidget(new QLabel(u"видимые поля"_s, this), 0, 2);
    grid->addWidget(m_hidden, 1, 0, 4, 1);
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

    connect(toVisible, &QToolButton::clicked, this, &VisibleColumnsDialog::showSelected);
    connect(toHidden, &QToolButton::clicked, this, &VisibleColumnsDialog::hideSelected);
    connect(up, &QToolButton::clicked, this, &VisibleColumnsDialog::moveUp);
    connect(down, &QToolButton::clicked, this, &VisibleColumnsDialog::moveDown);
    connect(m_hidden, &QListWidget::itemDoubleClicked, this, &VisibleColumnsDialog::showSelected);
    connect(m_visible, &QListWidget::itemDoubleClicked, this, &VisibleColumnsDialog::hideSelected);
    connect(applyButton, &QPushButton::clicked, this, &VisibleColumnsDialog::apply);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    refill(-1, -1);
    ApplyColors(this, settings);
}

void VisibleColumnsDialog::refill(int hiddenRow, int visibleRow)
{
    m_hidden->clear();
    m_hidden->addItems(m_choice.hidden());
    m_visible->clear();
    m_visible->addItems(m_choice.visible());
    if (hiddenRow >= 0)
        m_hidden->setCurrentRow(hiddenRow);
    if (visibleRow >= 0)
        m_visible->setCurrentRow(visibleRow);
}

void VisibleColumnsDialog::showSelected()
{
    if (m_hidden->currentItem() && m_choice.show(m_hidden->currentRow()) >= 0)
        refill(-1, -1);
}

void VisibleColumnsDialog::hideSelected()
{
    if (m_visible->currentItem() && m_choice.hide(m_visible->currentRow()) >= 0)
        refill(-1, -1);
}

void VisibleColumnsDialog::moveUp()
{
    if (!m_visible->currentItem())
        return;
    const int row = m_choice.moveUp(m_visible->currentRow());
    if (row >= 0)
        refill(-1, row);
}

void VisibleColumnsDialog::moveDown()
{
    if (!m_visible->currentItem())
        return;
    const int row = m_choice.moveDown(m_visible->currentRow());
    if (row >= 0)
        refill(-1, row);
}

void VisibleColumnsDialog::apply()
{
    if (!m_choice.canSave()) {
        ShowInfo(u"Должна быть видима хотя бы одна колонка!"_s, u"Внимание"_s, true);
        return;
    }
    m_choice.save(m_db);
    accept();
}

} // namespace korvel

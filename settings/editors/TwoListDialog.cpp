/*
 * Builds the window shared by the list editors and leaves the meaning of each move to subclasses.
 * Buttons and double clicks lead to virtual methods, so the constructor only wires them up. A
 * subclass then fills both lists and calls finish(), which takes its sizes from the entries and
 * colours the window last.
 */
#include "settings/editors/TwoListDialog.h"

#include "data/WindowRoutines.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace korvel {

TwoListDialog::TwoListDialog(const Names& names, QWidget* parent)
    : QDialog(parent), m_left(new QListWidget(this)), m_right(new QListWidget(this))
{
    setWindowTitle(names.title);
    const QString& p = names.objectPrefix;
    m_left->setObjectName(u"hidden"_s + p + u's');
    m_right->setObjectName(u"visible"_s + p + u's');
    auto arrow = [this](Qt::ArrowType type, const QString& name) {
        auto* b = new QToolButton(this);
        b->setArrowType(type);
        b->setObjectName(name);
        return b;
    };
    QToolButton* toRight = arrow(Qt::RightArrow, u"show"_s + p);
    QToolButton* toLeft = arrow(Qt::LeftArrow, u"hide"_s + p);
    // The whole prefix is lower-cased here: "Column" gives "columnUp", and "ToolBar" would give
    // "toolbarUp".
    QToolButton* up = arrow(Qt::UpArrow, p.toLower() + u"Up"_s);
    QToolButton* down = arrow(Qt::DownArrow, p.toLower() + u"Down"_s);
    auto* applyButton = new QPushButton(u"применить"_s, this);
    applyButton->setObjectName(u"apply"_s + p + u's');
    auto* exitButton = new QPushButton(u"выход"_s, this);
    exitButton->setObjectName(u"exit"_s + p + u's');

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(names.leftLabel, this), 0, 0);
    grid->addWidget(new QLabel(names.rightLabel, this), 0, 2);
    // Both lists span rows 1 to 4, while the arrows take rows 2 and 3 and so stand beside the
    // middle of the lists.
    grid->addWidget(m_left, 1, 0, 4, 1);
    grid->addWidget(toRight, 2, 1);
    grid->addWidget(toLeft, 3, 1);
    grid->addWidget(m_right, 1, 2, 4, 1);
    grid->addWidget(up, 2, 3);
    grid->addWidget(down, 3, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(applyButton);
    buttons->addWidget(exitButton);
    grid->addLayout(buttons, 5, 0, 1, 4);

    // The lambdas look up the virtual method at click time, when the subclass exists. Calling one
    // directly from this constructor would reach a pure virtual.
    connect(toRight, &QToolButton::clicked, this, [this] { showSelected(); });
    connect(toLeft, &QToolButton::clicked, this, [this] { hideSelected(); });
    connect(up, &QToolButton::clicked, this, [this] { moveUp(); });
    connect(down, &QToolButton::clicked, this, [this] { moveDown(); });
    connect(m_left, &QListWidget::itemDoubleClicked, this, [this] { showSelected(); });
    connect(m_right, &QListWidget::itemDoubleClicked, this, [this] { hideSelected(); });
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    // Leaves through reject() without calling apply().
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    SetConfirmButton(applyButton);
}

void TwoListDialog::finish(const Settings& settings)
{
    // Entries move from one list to the other, so both are as wide as the widest entry of
    // either, with room for the scroll bar.
    const int widest = std::max(m_left->sizeHintForColumn(0), m_right->sizeHintForColumn(0));
    const int frame = 2 * m_left->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    // Ten entries in view at least, where the screen has the room.
    const int row = std::max({m_left->sizeHintForRow(0), m_right->sizeHintForRow(0), fontMetrics().height()});
    // An empty list reports -1 as its row height, so the font height serves as the floor above.
    // With rows of 20 and a frame of 1 this gives 202, cut to 150 if the screen offers only 300.
    int tall = 10 * row + 2 * m_left->frameWidth();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        tall = std::min(tall, screen->availableGeometry().height() / 2);
    for (QListWidget* list : {m_left, m_right}) {
        // The 160 floor keeps two empty or very narrow lists usable: a widest entry of 100 plus 26
        // for the frame still gives 160.
        list->setMinimumWidth(std::max(160, widest + frame));
        list->setMinimumHeight(tall);
    }
    ApplyColors(this, settings);
}

} // namespace korvel

/*
 * Builds the calculator window and edits its single formula line in place. A click on a function
 * link goes through insertFunction(), which writes the call at the caret, and the calculation
 * button sends the line to Calculator and writes the answer back. The line edit is the only state,
 * so a result can serve as the start of the next formula.
 */
#include "tools/CalculatorDialog.h"

#include "data/LinkLabel.h"
#include "data/WindowRoutines.h"
#include "reference/Controls.h"
#include "tools/Calculator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Plain pointers to literals let the table be constexpr; the QStrings are made when the window is
// built.
struct FunctionLink
{
    // Used as the link's caption, as part of its object name and as the text inserted into the
    // formula.
    const char16_t* name;
    const char16_t* description;
};

// The grid is filled column by column, so the pairs on one source line are not neighbours on
// screen: sin to arccos go left, arctg to exp go right.
constexpr FunctionLink links[] = {
    {u"sin", u"- синус"},        {u"cos", u"- косинус"},
    {u"tg", u"- тангенс"},       {u"ctg", u"- катангенс"},
    {u"arcsin", u"- арксинус"},  {u"arccos", u"- арккосинус"},
    {u"arctg", u"- арктангенс"}, {u"arcctg", u"- арккатангенс"},
    {u"abs", u"- модуль"},       {u"ln", u"- логарифм натуральный"},
    {u"lg", u"- логарифм"},      {u"exp", u"- экспонента"},
};

} // namespace

CalculatorDialog::CalculatorDialog(const Settings& settings, QWidget* parent)
    : QDialog(parent), m_formula(MakeEdit(this, u"formulaEdit"_s))
{
    setObjectName(u"calculator"_s);
    setWindowTitle(u"Калькулятор"_s);

    auto* caption = new QLabel(u"Строка для расчета:"_s, this);
    caption->setBuddy(m_formula);
    auto* functionsCaption = new QLabel(u"В калькуляторе допустимы следующие функции:"_s, this);

    // Two columns of links, each followed by its description.
    auto* grid = new QGridLayout;
    // Rounds up, so an odd count gives the left column the extra entry: 12 links make 6 rows, 13
    // would make 7.
    const int perColumn = int(std::size(links) + 1) / 2;
    for (int i = 0; i < int(std::size(links)); ++i) {
        const QString name = QString::fromUtf16(links[i].name);
        auto* link = new LinkLabel(u"link_"_s + name, name, this);
        // name is captured by value because the loop variable is gone by the time of a click.
        connect(link, &LinkLabel::clicked, this, [this, name] { insertFunction(name); });
        const int row = i % perColumn;
        // Each link takes two grid columns, itself and its description. Index 7 (arcctg) lands in
        // row 1, columns 2 and 3.
        const int column = (i / perColumn) * 2;
        grid->addWidget(link, row, column);
        grid->addWidget(new QLabel(QString::fromUtf16(links[i].description), this), row, column + 1);
    }

    auto* clear = MakeButton(this, u"clearButton"_s, u"очистить"_s);
    auto* calculateButton = MakeButton(this, u"calculateButton"_s, u"расчет"_s);
    auto* close = MakeButton(this, u"closeButton"_s, u"выход"_s);
    connect(clear, &QPushButton::clicked, m_formula, &QLineEdit::clear);
    connect(calculateButton, &QPushButton::clicked, this, &CalculatorDialog::calculate);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    SetConfirmButton(calculateButton);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(calculateButton);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_formula);
    layout->addWidget(functionsCaption);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    ApplyColors(this, settings);
}

void CalculatorDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_formula->setFocus();
}

// Leaves the caret between the brackets, ready for the argument. With "2*" and the caret at 2,
// "sin" gives "2*sin()" and the caret goes to 2 + 3 + 1 = 6.
void CalculatorDialog::insertFunction(const QString& name)
{
    // Inserted at the caret; a selection stays in the text.
    const int caret = m_formula->cursorPosition();
    QString text = m_formula->text();
    text.insert(caret, name + u"()"_s);
    m_formula->setText(text);
    // setText() moves the caret to the end, so it has to be placed after the text is set, from the
    // position saved earlier.
    m_formula->setCursorPosition(caret + int(name.size()) + 1);
    m_formula->setFocus();
}

// On failure Calculator returns the formula itself, so the same assignment keeps the text for
// correcting. If it throws, the line is not touched.
void CalculatorDialog::calculate()
{
    m_formula->setText(Calculator().calculate(m_formula->text()));
    m_formula->setCursorPosition(int(m_formula->text().size()));
}

} // namespace korvel

#pragma once

// The calculator window: one formula line, the function links and "расчет", which puts
// what Calculator answers in place of the formula.

#include <QDialog>

class QLineEdit;

namespace korvel {

class Settings;

class CalculatorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CalculatorDialog(const Settings& settings, QWidget* parent = nullptr);

    void calculate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void insertFunction(const QString& name);

    QLineEdit* m_formula;
};

} // namespace korvel

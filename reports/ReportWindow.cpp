/*
 * Lays out a report window and starts its first calculation. A derived constructor builds its
 * parameter column and passes it to arrange(); the first show event then calls prepare(), after
 * the constructors have finished.
 */
#include "reports/ReportWindow.h"

#include "data/WindowRoutines.h"
#include "reports/ReportChart.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

ReportWindow::ReportWindow(Database& db, const Settings& settings, QWidget* parent)
    : QDialog(parent), m_db(db), m_settings(settings), m_chart(new ReportChart(this))
{}

void ReportWindow::arrange(QVBoxLayout* parameters, const QString& closeText)
{
    parameters->addSpacing(8);
    parameters->addWidget(m_chart->makeActions(this));
    parameters->addStretch();
    auto* close = new QPushButton(closeText, this);
    close->setObjectName(u"closeButton"_s);
    // Otherwise Enter in the dialog could press this button and close the window.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    parameters->addWidget(close);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(parameters);
    layout->addWidget(m_chart, 1);
    resize(820, 520);
    ApplyColors(this, m_settings);
}

void ReportWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_prepared) {
        // Set before the call, so a show event arriving during prepare() cannot fill the lists
        // twice.
        m_prepared = true;
        prepare();
    }
}

void ReportWindow::report(int percent)
{
    if (m_progress)
        m_progress(percent, QString());
}

} // namespace korvel

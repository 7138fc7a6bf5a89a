#pragma once

// "О программе...": the version and a short history of changes.

#include <QDialog>

namespace korvel {

class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

} // namespace korvel

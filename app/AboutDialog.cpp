/*
 * Builds a window of fixed text: a title label, a scrollable history and an OK button stacked in
 * one layout. Everything is set up in the constructor, and the widgets are children of the dialog,
 * so they are destroyed with it.
 */
#include "app/AboutDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"aboutDialog"_s);
    setWindowTitle(u"О программе"_s);
    // The title bar's question mark would have no help to show here, so that one hint is taken off
    // and the other flags stay.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // The version is typed here as text, separately from Application::Title and
    // setApplicationVersion(), so a new version has to be entered in each of these places.
    auto* title = new QLabel(u"<h2>Корвель v2.07</h2>"
                             u"<p>Учет аппаратов в ремонтной мастерской: прием в ремонт, выдача клиенту "
                             u"под гарантию, детали, документы, справочники, зарплата мастеров.</p>"_s,
                             this);
    title->setObjectName(u"aboutTitle"_s);
    title->setWordWrap(true);

    auto* history = new QTextBrowser(this);
    history->setObjectName(u"aboutHistory"_s);
    history->setHtml(
        u"<b>История изменений</b>"
        u"<ul>"
        u"<li><b>2.07</b> — общая база данных на сервере PostgreSQL для нескольких рабочих мест; "
        u"документы в формате .xlsx; справка в формате HTML.</li>"
        u"<li><b>2.06</b> — панель фильтрации по мастерам, типам и фирмам; настройка кнопок "
        u"панели быстрого запуска.</li>"
        u"<li><b>2.05</b> — учетные записи пользователей и блокировка системы.</li>"
        u"<li><b>2.00</b> — корзина удаленных аппаратов, резервные копии по расписанию, "
        u"значок в system tray.</li>"
        u"</ul>"_s);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"ОК"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(history);
    layout->addWidget(buttons);
    resize(420, 320);
}

} // namespace korvel

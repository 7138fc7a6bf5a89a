/*
 * The settings page for client notifications: it moves values between its widgets and Settings.
 * load() fills the widgets and save() writes them back, while enableParts() greys out what the
 * check boxes make irrelevant. Greying out affects editing and not saving: disabled widgets keep
 * their values and save() writes them as well. The two combo boxes differ, since the security mode
 * is stored as an item index and the modem speed as the number itself.
 */
#include "notify/gui/NotifySettingsPage.h"

#include "data/WindowRoutines.h"
#include "notify/SmtpMailer.h"
#include "settings/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Makes a spin box with fixed limits; besides days it serves the port and the number of reminders.
// A value outside the limits is pulled to the nearest one by setValue(), so a stored 400 days
// loads as 365 and is written back as 365 by the next save().
QSpinBox* days(QWidget* parent, const QString& name, int min, int max)
{
    auto* box = named(new QSpinBox(parent), name);
    box->setRange(min, max);
    return box;
}

} // namespace

// The number of reminders may be 0, while both day intervals start at 1. The widgets are created
// as children of the page, and the layouts below move them into their group boxes, so disabling a
// group disables its fields as well.
NotifySettingsPage::NotifySettingsPage(QWidget* parent)
    : ConfigPage(parent), m_enabled(named(new QCheckBox(u"Оповещать клиентов о готовности аппаратов"_s, this),
                                          u"notifyEnabledCheck"_s)),
      m_sms(named(new QCheckBox(u"СМС через GSM-модем"_s, this), u"notifySmsCheck"_s)),
      m_email(named(new QCheckBox(u"электронной почтой"_s, this), u"notifyEmailCheck"_s)),
      m_after(days(this, u"reminderAfterSpin"_s, 1, 365)),
      m_every(days(this, u"reminderEverySpin"_s, 1, 365)), m_times(days(this, u"reminderTimesSpin"_s, 0, 20)),
      m_host(named(new QLineEdit(this), u"smtpHostEdit"_s)), m_port(days(this, u"smtpPortSpin"_s, 1, 65535)),
      m_security(named(new QComboBox(this), u"smtpSecurityCombo"_s)),
      m_user(named(new QLineEdit(this), u"smtpUserEdit"_s)),
      m_password(named(new QLineEdit(this), u"smtpPasswordEdit"_s)),
      m_sender(named(new QLineEdit(this), u"smtpSenderEdit"_s)),
      m_attach(named(new QCheckBox(u"прикладывать уведомление о выполнении заказа (PDF)"_s, this),
                     u"attachNoticeCheck"_s)),
      m_device(named(new QLineEdit(this), u"gsmDeviceEdit"_s)),
      m_speed(named(new QComboBox(this), u"gsmSpeedCombo"_s)),
      m_pin(named(new QLineEdit(this), u"gsmPinEdit"_s)),
      m_reports(
          named(new QCheckBox(u"просить у сети отчёты о доставке (программа их пока не читает)"_s, this),
                u"gsmReportsCheck"_s)),
      m_callerId(
          named(new QCheckBox(u"показывать, кто звонит (определитель номера)"_s, this), u"callerIdCheck"_s))
{
    setObjectName(u"notifySettingsPage"_s);
    // The order of these items is the stored value: 0 for no encryption, 1 for STARTTLS, 2 for
    // SSL/TLS. Inserting or moving an item would change the meaning of settings already saved.
    m_security->addItems({u"без шифрования"_s, u"STARTTLS"_s, u"SSL/TLS"_s});
    // The speed is kept as item data too, which load() searches and save() reads, so this list can
    // be reordered or extended.
    for (int speed : {9600, 19200, 38400, 57600, 115200})
        m_speed->addItem(QString::number(speed), speed);
    m_password->setEchoMode(QLineEdit::Password);
    m_pin->setEchoMode(QLineEdit::Password);
    m_device->setPlaceholderText(u"порт модема дозвона"_s);
    m_sender->setPlaceholderText(u"e-mail мастерской"_s);

    auto* channels = new QHBoxLayout;
    channels->addWidget(m_sms);
    channels->addWidget(m_email);
    channels->addStretch();

    auto* schedule =
        named(new QGroupBox(u"Напоминания, пока аппарат не забрали"_s, this), u"scheduleGroup"_s);
    auto* scheduleRow = new QHBoxLayout(schedule);
    // Labels and spin boxes alternate so that the row reads as one sentence: the first after so
    // many days, then every so many, no more than so many times. The casts give the list a single
    // element type.
    for (QWidget* w :
         {static_cast<QWidget*>(new QLabel(u"первое через"_s, schedule)), static_cast<QWidget*>(m_after),
          static_cast<QWidget*>(new QLabel(u"дн., затем каждые"_s, schedule)), static_cast<QWidget*>(m_every),
          static_cast<QWidget*>(new QLabel(u"дн., не больше"_s, schedule)), static_cast<QWidget*>(m_times),
          static_cast<QWidget*>(new QLabel(u"раз"_s, schedule))})
        scheduleRow->addWidget(w);
    scheduleRow->addStretch();

    auto* mail = named(new QGroupBox(u"Почтовый сервер (SMTP)"_s, this), u"smtpGroup"_s);
    auto* mailForm = new QFormLayout(mail);
    auto* hostRow = new QHBoxLayout;
    hostRow->addWidget(m_host, 1);
    hostRow->addWidget(new QLabel(u"порт"_s, mail));
    hostRow->addWidget(m_port);
    hostRow->addWidget(m_security);
    mailForm->addRow(u"Сервер"_s, hostRow);
    mailForm->addRow(u"Пользователь"_s, m_user);
    mailForm->addRow(u"Пароль"_s, m_password);
    mailForm->addRow(u"Адрес отправителя"_s, m_sender);
    mailForm->addRow(m_attach);
    // A build that cannot send mail shows the group disabled with the explanation as its last row.
    // enableParts() repeats the check, or ticking a box would enable the group again.
    if (!SmtpMailer::available()) {
        mail->setEnabled(false);
        mailForm->addRow(new QLabel(u"Эта сборка программы не умеет отправлять письма."_s, mail));
    }

    auto* modem = named(new QGroupBox(u"GSM-модем"_s, this), u"gsmGroup"_s);
    auto* modemForm = new QFormLayout(modem);
    modemForm->addRow(u"Порт"_s, m_device);
    modemForm->addRow(u"Скорость"_s, m_speed);
    modemForm->addRow(u"PIN-код SIM-карты"_s, m_pin);
    modemForm->addRow(m_reports);
    modemForm->addRow(m_callerId);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_enabled);
    layout->addLayout(channels);
    layout->addWidget(schedule);
    layout->addWidget(mail);
    layout->addWidget(modem);
    layout->addStretch();

    for (QCheckBox* box : {m_enabled, m_sms, m_email})
        connect(box, &QCheckBox::toggled, this, &NotifySettingsPage::enableParts);
}

// Runs on each change of the three check boxes and at the end of load(). The modem group is not
// touched here, so its fields, the caller display among them, can be edited with notifications
// off.
void NotifySettingsPage::enableParts()
{
    const bool on = m_enabled->isChecked();
    m_sms->setEnabled(on);
    m_email->setEnabled(on && SmtpMailer::available());
    // The groups are not members and are found by the object names given in the constructor. Both
    // places must use the same names, since the result is used without a null check.
    findChild<QGroupBox*>(u"scheduleGroup"_s)->setEnabled(on);
    findChild<QGroupBox*>(u"smtpGroup"_s)->setEnabled(on && m_email->isChecked() && SmtpMailer::available());
}

void NotifySettingsPage::load(const Settings& s)
{
    m_enabled->setChecked(s.get(keys::NotifyEnabled));
    m_sms->setChecked(s.get(keys::NotifySms));
    m_email->setChecked(s.get(keys::NotifyEmail));
    m_after->setValue(s.get(keys::ReminderAfterDays));
    m_every->setValue(s.get(keys::ReminderEveryDays));
    m_times->setValue(s.get(keys::ReminderTimes));
    m_host->setText(s.get(keys::SmtpHost));
    m_port->setValue(s.get(keys::SmtpPort));
    // Keeps the index within the three items: a stored 7 selects SSL/TLS, a stored -1 no
    // encryption.
    m_security->setCurrentIndex(std::clamp(s.get(keys::SmtpSecurity), 0, 2));
    m_user->setText(s.get(keys::SmtpUser));
    m_password->setText(s.get(keys::SmtpPassword));
    m_sender->setText(s.get(keys::SmtpSender));
    m_attach->setChecked(s.get(keys::NotifyAttachNotice));
    m_device->setText(s.get(keys::GsmDevice));
    // findData() gives -1 for a speed not in the list. A stored 14400, for example, then shows the
    // last item, 115200, and the next save() writes that.
    const int speed = m_speed->findData(s.get(keys::GsmSpeed));
    m_speed->setCurrentIndex(speed >= 0 ? speed : m_speed->count() - 1);
    m_pin->setText(s.get(keys::GsmPin));
    m_reports->setChecked(s.get(keys::GsmDeliveryReports));
    m_callerId->setChecked(s.get(keys::GsmCallerId));
    // Needed although the boxes are connected: toggled is sent only when a state changes, so
    // loading values equal to the current ones would leave the groups as they were built.
    enableParts();
}

// The start date is set only while it is empty, so turning notifications off and on again later
// does not move it. The check uses the box and not the stored NotifyEnabled, which is written
// after it.
void NotifySettingsPage::save(Settings& s)
{
    // Turned on for the first time: repairs from today on are told about, not the old ones.
    if (m_enabled->isChecked() && s.get(keys::NotifySince).isEmpty())
        s.set(keys::NotifySince, QDate::currentDate().toString(Qt::ISODate));
    s.set(keys::NotifyEnabled, m_enabled->isChecked());
    s.set(keys::NotifySms, m_sms->isChecked());
    s.set(keys::NotifyEmail, m_email->isChecked());
    s.set(keys::ReminderAfterDays, m_after->value());
    s.set(keys::ReminderEveryDays, m_every->value());
    s.set(keys::ReminderTimes, m_times->value());
    s.set(keys::SmtpHost, m_host->text().trimmed());
    s.set(keys::SmtpPort, m_port->value());
    s.set(keys::SmtpSecurity, m_security->currentIndex());
    s.set(keys::SmtpUser, m_user->text().trimmed());
    // Stored exactly as typed, since blanks can be part of a password; the other text fields are
    // trimmed.
    s.set(keys::SmtpPassword, m_password->text());
    s.set(keys::SmtpSender, m_sender->text().trimmed());
    s.set(keys::NotifyAttachNotice, m_attach->isChecked());
    s.set(keys::GsmDevice, m_device->text().trimmed());
    s.set(keys::GsmSpeed, m_speed->currentData().toInt());
    s.set(keys::GsmPin, m_pin->text().trimmed());
    s.set(keys::GsmDeliveryReports, m_reports->isChecked());
    s.set(keys::GsmCallerId, m_callerId->isChecked());
}

} // namespace korvel

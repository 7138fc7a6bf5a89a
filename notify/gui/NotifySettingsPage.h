#pragma once

// The settings page "Оповещения": notifications on or off, the channels, the reminders'
// schedule, the SMTP server and the GSM modem. Everything lives in the settings file; the
// texts live in the register (MessageTemplatesDialog).

#include "settings/editors/ConfigPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace korvel {

class Settings;

class NotifySettingsPage : public ConfigPage
{
    Q_OBJECT

public:
    explicit NotifySettingsPage(QWidget* parent = nullptr);

    void load(const Settings& settings);
    void save(Settings& settings) override;

private:
    void enableParts();

    QCheckBox* m_enabled;
    QCheckBox* m_sms;
    QCheckBox* m_email;
    QSpinBox* m_after;
    QSpinBox* m_every;
    QSpinBox* m_times;
    QLineEdit* m_host;
    QSpinBox* m_port;
    QComboBox* m_security;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLineEdit* m_sender;
    QCheckBox* m_attach;
    QLineEdit* m_device;
    QComboBox* m_speed;
    QLineEdit* m_pin;
    QCheckBox* m_reports;
    QCheckBox* m_callerId;
};

} // namespace korvel

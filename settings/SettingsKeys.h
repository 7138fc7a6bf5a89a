#pragma once

// Every setting of the program: section, key, type and default, in one place.
// Where two windows read one key with different defaults, the key appears twice under
// two names, each with the default of its reader.

#include <QDate>
#include <QString>

namespace korvel {

struct StringKey
{
    const char16_t* section;
    const char16_t* key;
    const char16_t* fallbackText;
    QString fallback() const { return QString::fromUtf16(fallbackText); }
};

struct IntKey
{
    const char16_t* section;
    const char16_t* key;
    int fallback;
};

struct BoolKey
{
    const char16_t* section;
    const char16_t* key;
    bool fallback;
};

// A date key whose default is today, read when the value is needed.
struct DateKey
{
    const char16_t* section;
    const char16_t* key;
    QDate fallback() const { return QDate::currentDate(); }
};

// A colour is a Windows colour value: red in the low byte, then green, then blue.
struct ColorKey
{
    const char16_t* section;
    const char16_t* key;
    int fallback;
};

namespace keys {

// [Main]
// The default of BasePath depends on the program folder; see ProgramFolder::defaultDatabasePath().
inline constexpr StringKey BasePath{u"Main", u"BasePath", u""};
inline constexpr StringKey MoneyValue{u"Main", u"MoneyValue", u"руб."};
inline constexpr BoolKey CompressBaseAtExit{u"Main", u"CompressBase", false};
inline constexpr BoolKey CompressBaseShown{u"Main", u"CompressBase", true};
inline constexpr BoolKey MinimizeToTray{u"Main", u"MinimizeToTray", true};
// Dates and numbers in the desktop's own forms instead of the Russian ones.
inline constexpr BoolKey SystemFormats{u"Main", u"SystemFormats", false};
inline constexpr BoolKey AutoFilterApply{u"Main", u"AutoFilterApply", true};
inline constexpr BoolKey LongColor{u"Main", u"LongColor", false};
inline constexpr IntKey LastGuaranted{u"Main", u"LastGuaranted", 0};
// Where documents and exports are saved before they are opened; empty: "Output" in the
// program folder.
inline constexpr StringKey OutputFolder{u"Main", u"OutputFolder", u""};
// Documents in the output folder carry clients' data: at start those older than this many
// days are removed; 0 keeps them.
inline constexpr IntKey OutputKeepDays{u"Main", u"OutputKeepDays", 30};
// What the document commands do with a document: 0 a print preview when no program on the
// desk opens .xlsx files, else the spreadsheet program; 1 the spreadsheet program; 2 a print
// preview; 3 straight to the printer; 4 a PDF file opened with the desktop's viewer.
inline constexpr IntKey DocumentOutput{u"Main", u"DocumentOutput", 0};

// Database engine. The password is kept for the server engine; SQLite files carry none.
inline constexpr StringKey Engine{u"Main", u"Engine", u"sqlite"};
inline constexpr StringKey DatabasePassword{u"Main", u"DatabasePassword", u"2840062"};
inline constexpr StringKey ServerHost{u"Server", u"Host", u"localhost"};
inline constexpr IntKey ServerPort{u"Server", u"Port", 5432};
inline constexpr StringKey ServerDatabase{u"Server", u"Database", u"korvel2"};
inline constexpr StringKey ServerUser{u"Server", u"User", u"korvel2"};
// The role the desks log in with, given rights to read and write rows when the register is
// made on the server; empty: none is given (the desks then log in as the owner).
inline constexpr StringKey ServerDeskRole{u"Server", u"DeskRole", u""};
// SQLite's page cache in MiB: room for the pages an archive of 100,000 orders reads, so a
// refresh finds them in memory; it fills only as pages are read.
inline constexpr IntKey PageCache{u"Main", u"PageCache", 48};

// [Photos]
// How many photos one order may hold.
inline constexpr IntKey PhotosPerOrder{u"Photos", u"PerOrder", 12};

// The intake wizard ends with a step for photos of the device.
inline constexpr BoolKey IntakePhotoStep{u"Photos", u"IntakeStep", true};

// [BackUp]
inline constexpr StringKey BackupDir{u"BackUp", u"BackupDir", u""};
inline constexpr BoolKey BackupAuto{u"BackUp", u"Auto", false};
inline constexpr IntKey AutomateType{u"BackUp", u"AutomateType", 1};
inline constexpr DateKey NextDate{u"BackUp", u"NextDate"};
inline constexpr IntKey AutomateDate{u"BackUp", u"AutomateDate", 2};
inline constexpr BoolKey InSilent{u"BackUp", u"InSilent", true};

// [Trash]
inline constexpr IntKey TrashHowMuch{u"Trash", u"HowMuch", 15};
inline constexpr BoolKey TrashAutoEmpty{u"Trash", u"AutoEmpty", false};

// [DialUp]
inline constexpr IntKey ComPortShown{u"DialUp", u"ComPort", 4};
inline constexpr IntKey ComPortDialer{u"DialUp", u"ComPort", 3};
inline constexpr BoolKey ToneDialing{u"DialUp", u"Type", false};
inline constexpr StringKey DialDevice{u"DialUp", u"Device", u""};

// [Notify]: clients told by SMS and e-mail when their device is ready.
inline constexpr BoolKey NotifyEnabled{u"Notify", u"Enabled", false};
// The first repair date told about: orders repaired before notifications were turned on are not.
inline constexpr StringKey NotifySince{u"Notify", u"Since", u""};
inline constexpr BoolKey NotifySms{u"Notify", u"Sms", true};
inline constexpr BoolKey NotifyEmail{u"Notify", u"Email", true};
// Reminders while a repaired device is not collected: after so many days, then every so
// many, so many times (0: none).
inline constexpr IntKey ReminderAfterDays{u"Notify", u"ReminderAfter", 7};
inline constexpr IntKey ReminderEveryDays{u"Notify", u"ReminderEvery", 7};
inline constexpr IntKey ReminderTimes{u"Notify", u"ReminderTimes", 2};
// The readiness notice as a PDF with the e-mail.
inline constexpr BoolKey NotifyAttachNotice{u"Notify", u"AttachNotice", true};
inline constexpr StringKey SmtpHost{u"Smtp", u"Host", u""};
inline constexpr IntKey SmtpPort{u"Smtp", u"Port", 587};
// 0 none, 1 STARTTLS, 2 SMTPS (TLS from the start).
inline constexpr IntKey SmtpSecurity{u"Smtp", u"Security", 1};
inline constexpr StringKey SmtpUser{u"Smtp", u"User", u""};
// Also from KORVEL_SMTP_PASSWORD, which wins.
inline constexpr StringKey SmtpPassword{u"Smtp", u"Password", u""};
// The sender's address; empty: the workshop's e-mail (Organization/EMail).
inline constexpr StringKey SmtpSender{u"Smtp", u"Sender", u""};
inline constexpr IntKey SmtpTimeoutSeconds{u"Smtp", u"Timeout", 30};
// Certificates to trust besides the system's (PEM), for a server with a certificate of its own.
inline constexpr StringKey SmtpCaFile{u"Smtp", u"CaFile", u""};
// The GSM modem's device; empty: the dialer's port.
inline constexpr StringKey GsmDevice{u"GsmModem", u"Device", u""};
inline constexpr IntKey GsmSpeed{u"GsmModem", u"Speed", 115200};
inline constexpr StringKey GsmPin{u"GsmModem", u"Pin", u""};
// Asks the network for delivery reports. The program does not read them back yet, and a
// modem may keep them in its memory until it is full, so it is off unless turned on.
inline constexpr BoolKey GsmDeliveryReports{u"GsmModem", u"DeliveryReports", false};
// The modem listens for calls and the desk sees who calls.
inline constexpr BoolKey GsmCallerId{u"GsmModem", u"CallerId", false};

// [Feedback]
// Where the feedback letter goes: the maker's contact person, whom the letter greets, and
// the address in angle brackets.
inline constexpr StringKey FeedbackRecipient{u"Feedback", u"Recipient", u"разработчик <korvel2@example.org>"};

// [Window]: the main window's place and size when it was last closed; none kept opens it
// at its opening size in the middle of the screen.
inline constexpr IntKey WindowLeft{u"Window", u"Left", 0};
inline constexpr IntKey WindowTop{u"Window", u"Top", 0};
inline constexpr IntKey WindowWidth{u"Window", u"Width", 0};
inline constexpr IntKey WindowHeight{u"Window", u"Height", 0};
inline constexpr BoolKey WindowMaximized{u"Window", u"Maximized", false};

// [Colors]
inline constexpr ColorKey EditBoxColor{u"Colors", u"EditBox", 16777215};
inline constexpr ColorKey BackgroundColor{u"Colors", u"Background", 16777215};
inline constexpr ColorKey SelectedBackColor{u"Colors", u"SelectedBack", 16777215};
inline constexpr ColorKey SelectedFontColor{u"Colors", u"SelectedFont", 16777215};
inline constexpr ColorKey Attention1Color{u"Colors", u"Attention1", 0};
inline constexpr ColorKey Attention2Color{u"Colors", u"Attention2", 0};
inline constexpr ColorKey Attention3Color{u"Colors", u"Attention3", 0};
inline constexpr ColorKey Attention4Color{u"Colors", u"Attention4", 0};

// [Organization]
inline constexpr StringKey OrgName{u"Organization", u"Name", u""};
inline constexpr StringKey OrgAddress{u"Organization", u"Address", u""};
inline constexpr StringKey OrgPhone{u"Organization", u"Phone", u""};
inline constexpr StringKey OrgFax{u"Organization", u"Fax", u""};
inline constexpr StringKey OrgEMail{u"Organization", u"EMail", u""};
inline constexpr StringKey OrgDirector{u"Organization", u"Director", u""};
inline constexpr StringKey OrgAccounter{u"Organization", u"Accounter", u""};

// [CounterPrint]: this desk's receipt printer (a thermal roll) and label printer. A kind is
// 0 none, 1 a print queue of the system, 2 ESC/POS on a device file, 3 ESC/POS on the
// network, 4 ZPL on a device file, 5 ZPL on the network. Widths in millimetres: the roll's
// (58, 80) or the label's (58 for 58 x 40, 40 for 40 x 30).
inline constexpr IntKey ReceiptPrinterKind{u"CounterPrint", u"ReceiptKind", 0};
inline constexpr StringKey ReceiptPrinterDevice{u"CounterPrint", u"ReceiptDevice", u"/dev/usb/lp0"};
inline constexpr StringKey ReceiptPrinterHost{u"CounterPrint", u"ReceiptHost", u""};
inline constexpr IntKey ReceiptPrinterPort{u"CounterPrint", u"ReceiptPort", 9100};
inline constexpr StringKey ReceiptPrinterQueue{u"CounterPrint", u"ReceiptQueue", u""};
inline constexpr IntKey ReceiptPaperWidth{u"CounterPrint", u"ReceiptWidth", 80};
inline constexpr IntKey ReceiptPrinterDpi{u"CounterPrint", u"ReceiptDpi", 203};
inline constexpr IntKey LabelPrinterKind{u"CounterPrint", u"LabelKind", 0};
inline constexpr StringKey LabelPrinterDevice{u"CounterPrint", u"LabelDevice", u"/dev/usb/lp1"};
inline constexpr StringKey LabelPrinterHost{u"CounterPrint", u"LabelHost", u""};
inline constexpr IntKey LabelPrinterPort{u"CounterPrint", u"LabelPort", 9100};
inline constexpr StringKey LabelPrinterQueue{u"CounterPrint", u"LabelQueue", u""};
inline constexpr IntKey LabelPaperWidth{u"CounterPrint", u"LabelWidth", 58};
inline constexpr IntKey LabelPrinterDpi{u"CounterPrint", u"LabelDpi", 203};
// Labels at intake: 0 never, 1 asked, 2 always; as many as the device has items (the device,
// its charger, its remote).
inline constexpr IntKey LabelAtIntake{u"CounterPrint", u"LabelAtIntake", 0};
inline constexpr IntKey LabelCopies{u"CounterPrint", u"LabelCopies", 1};
// The receipt on acceptance printed on the roll at intake.
inline constexpr BoolKey ReceiptAtIntake{u"CounterPrint", u"ReceiptAtIntake", false};

} // namespace keys
} // namespace korvel

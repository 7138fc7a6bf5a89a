#include "data/Schema.h"

#include "core/Exception.h"
#include "data/Database.h"
#include "data/SchemaUpgrade.h"

#include <QSqlDriver>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

using T = ColumnType;

// The versions that brought the photos of a device, and the clients' contacts, the message
// templates and the outbox.
constexpr int PhotosVersion = 4;
constexpr int NotifyVersion = 5;
static_assert(NotifyVersion <= Schema::Version);

QList<TableDef> makeTables()
{
    return {
        {u"MainTable"_s,
         {{u"Id"_s, T::Key},
          {u"MasterId"_s, T::Integer},
          {u"ClientId"_s, T::Integer},
          {u"Status"_s, T::Integer},
          {u"GetDate"_s, T::Date},
          {u"Type"_s, T::Integer},
          {u"Firm"_s, T::Integer},
          {u"Model"_s, T::Text},
          {u"Number"_s, T::Text},
          {u"Complection"_s, T::Text},
          {u"Diagnose"_s, T::Text},
          {u"Attention1"_s, T::Boolean},
          {u"Attention2"_s, T::Boolean},
          {u"Erased"_s, T::Boolean},
          {u"DocNum"_s, T::Integer},
          {u"MemoField"_s, T::Memo}}},
        {u"Repaired"_s,
         {{u"Id"_s, T::Key},
          {u"HardwareId"_s, T::Integer},
          {u"RepairDate"_s, T::Date},
          {u"Price"_s, T::Real},
          {u"Diagnose"_s, T::Text}}},
        {u"Sended"_s,
         {{u"Id"_s, T::Key},
          {u"HardwareId"_s, T::Integer},
          {u"SendDate"_s, T::Date},
          {u"GuarantyDate"_s, T::Date}}},
        {u"Details"_s,
         {{u"Id"_s, T::Key}, {u"HardwareId"_s, T::Integer}, {u"Name"_s, T::Text}, {u"Price"_s, T::Real}}},
        {u"Deleted"_s, {{u"Id"_s, T::Key}, {u"HardwareId"_s, T::Integer}}},
        {u"Clients"_s,
         {{u"Id"_s, T::Key},
          {u"Name"_s, T::Text},
          {u"Address"_s, T::Text},
          {u"PhoneH"_s, T::Text},
          {u"PhoneW"_s, T::Text},
          {u"TooBad"_s, T::Boolean},
          {u"TooGood"_s, T::Boolean}}},
        {u"Users"_s,
         {{u"Id"_s, T::Key},
          {u"LastName"_s, T::Text},
          {u"FirstName"_s, T::Text},
          {u"FatherName"_s, T::Text},
          {u"Address"_s, T::Text},
          {u"Phone"_s, T::Text},
          {u"CashType"_s, T::Integer},
          {u"CashValue"_s, T::Real}}},
        {u"Types"_s, {{u"Id"_s, T::Key}, {u"Name"_s, T::Text}}},
        {u"Categories"_s, {{u"Id"_s, T::Key}, {u"Name"_s, T::Text}}},
        {u"Firms"_s, {{u"Id"_s, T::Key}, {u"Category"_s, T::Integer}, {u"Name"_s, T::Text}}},
        {u"Prices"_s,
         {{u"Id"_s, T::Key},
          {u"TypeId"_s, T::Integer},
          {u"CategoryId"_s, T::Integer},
          {u"Price"_s, T::Real}}},
        {u"Passwords"_s,
         {{u"Id"_s, T::Key}, {u"Login"_s, T::Text}, {u"Pass"_s, T::Text}, {u"UserType"_s, T::Integer}}},
        {u"PhoneTabs"_s, {{u"Id"_s, T::Key}, {u"Name"_s, T::Text}}},
        {u"Phones"_s,
         {{u"Id"_s, T::Key},
          {u"TabId"_s, T::Integer},
          {u"Name"_s, T::Text},
          {u"Address"_s, T::Text},
          {u"Phone1"_s, T::Text},
          {u"Phone2"_s, T::Text},
          {u"EMail"_s, T::Text},
          {u"Site"_s, T::Text},
          {u"Memo"_s, T::Memo}}},
        {u"ToolBar"_s,
         {{u"Id"_s, T::Key},
          {u"Name"_s, T::Text},
          {u"Image"_s, T::Integer},
          {u"ButtonName"_s, T::Text},
          {u"Visible"_s, T::Boolean},
          {u"Position"_s, T::Integer}}},
        {u"Captions"_s,
         {{u"Id"_s, T::Key},
          {u"FieldName"_s, T::Text},
          {u"FieldCaption"_s, T::Text},
          {u"Width"_s, T::Integer},
          {u"Visible"_s, T::Boolean},
          {u"FieldAlign"_s, T::Integer},
          {u"ColumnAlign"_s, T::Integer},
          {u"SQL"_s, T::Text},
          {u"VisibleName"_s, T::Text},
          {u"Position"_s, T::Integer}}},
        {u"SchemaInfo"_s, {{u"Id"_s, T::Key}, {u"Version"_s, T::Integer}}},
        // Kind: 1 at intake, 2 at repair, 3 at issue; Taken: local time, ISO text.
        {u"Photos"_s,
         {{u"Id"_s, T::Key},
          {u"HardwareId"_s, T::Integer},
          {u"Kind"_s, T::Integer},
          {u"Taken"_s, T::Text},
          {u"Picture"_s, T::Blob},
          {u"Thumbnail"_s, T::Blob}},
         PhotosVersion},
        // A client's mobile number (international form), e-mail and whether they agreed to be
        // told by them; beside Clients, whose columns stay as they are.
        {u"ClientContacts"_s,
         {{u"Id"_s, T::Key},
          {u"ClientId"_s, T::Integer},
          {u"Mobile"_s, T::Text},
          {u"EMail"_s, T::Text},
          {u"Consent"_s, T::Boolean}},
         NotifyVersion},
        // The texts every desk sends, one per event and channel.
        {u"MessageTemplates"_s,
         {{u"Id"_s, T::Key},
          {u"Event"_s, T::Text},
          {u"Channel"_s, T::Text},
          {u"Subject"_s, T::Text},
          {u"Body"_s, T::Memo}},
         NotifyVersion},
        // Every message to a client; times are UTC in ISO form, which sorts as text.
        {u"Outbox"_s,
         {{u"Id"_s, T::Key},
          {u"OrderId"_s, T::Integer},
          {u"RepairId"_s, T::Integer},
          {u"Event"_s, T::Text},
          {u"Channel"_s, T::Text},
          {u"Occurrence"_s, T::Integer},
          {u"Address"_s, T::Text},
          {u"Subject"_s, T::Text},
          {u"Body"_s, T::Memo},
          {u"State"_s, T::Text},
          {u"Tries"_s, T::Integer},
          {u"LastError"_s, T::Text},
          {u"CreatedAt"_s, T::Text},
          {u"NextTryAt"_s, T::Text},
          {u"SentAt"_s, T::Text},
          {u"ClaimedAt"_s, T::Text}},
         NotifyVersion},
    };
}

// Indexes for the lookups every screen makes; names are not part of the data model.
// A receipt number belongs to one order only; two desks must not both take it.
QList<IndexDef> makeIndexes()
{
    return {
        // Replaced in 2: with GetDate between the flags and the key, every list had to be sorted.
        {u"MainTableStatus"_s, u"MainTable"_s,
         u"CREATE INDEX MainTableStatus ON MainTable (Status, Erased, GetDate)"_s, 1, 2},
        {u"MainTableClient"_s, u"MainTable"_s, u"CREATE INDEX MainTableClient ON MainTable (ClientId)"_s},
        {u"RepairedHardware"_s, u"Repaired"_s, u"CREATE INDEX RepairedHardware ON Repaired (HardwareId)"_s, 1,
         2},
        {u"SendedHardware"_s, u"Sended"_s, u"CREATE INDEX SendedHardware ON Sended (HardwareId)"_s, 1, 2},
        {u"DetailsHardware"_s, u"Details"_s, u"CREATE INDEX DetailsHardware ON Details (HardwareId)"_s},
        {u"DeletedHardware"_s, u"Deleted"_s, u"CREATE INDEX DeletedHardware ON Deleted (HardwareId)"_s},
        {u"FirmsCategory"_s, u"Firms"_s, u"CREATE INDEX FirmsCategory ON Firms (Category)"_s},
        {u"PricesTypeCategory"_s, u"Prices"_s,
         u"CREATE INDEX PricesTypeCategory ON Prices (TypeId, CategoryId)"_s},
        {u"ClientsName"_s, u"Clients"_s, u"CREATE INDEX ClientsName ON Clients (Name)"_s},
        {u"PhonesTab"_s, u"Phones"_s, u"CREATE INDEX PhonesTab ON Phones (TabId)"_s},
        {u"MainTableDocNumUnique"_s, u"MainTable"_s,
         u"CREATE UNIQUE INDEX MainTableDocNumUnique ON MainTable (DocNum)"_s},
        // The selection modes read their rows in order-number order, the key being the
        // index's last part, so a list needs no sort of its own.
        {u"MainTableMode"_s, u"MainTable"_s, u"CREATE INDEX MainTableMode ON MainTable (Status, Erased)"_s,
         2},
        // The year filter, and the first and last intake years, without a pass over the orders.
        {u"MainTableGetDate"_s, u"MainTable"_s, u"CREATE INDEX MainTableGetDate ON MainTable (GetDate)"_s, 2},
        // The repair date of every listed order, read from the index alone.
        {u"RepairedHardwareDate"_s, u"Repaired"_s,
         u"CREATE INDEX RepairedHardwareDate ON Repaired (HardwareId, RepairDate)"_s, 2},
        // The warranty pass at start: one direction by order, the other by the dates still running.
        {u"SendedHardwareGuaranty"_s, u"Sended"_s,
         u"CREATE INDEX SendedHardwareGuaranty ON Sended (HardwareId, GuarantyDate)"_s, 2},
        {u"SendedGuaranty"_s, u"Sended"_s,
         u"CREATE INDEX SendedGuaranty ON Sended (GuarantyDate, HardwareId)"_s, 2},
        // An order's status by its number without reading the order: the warranty pass asks
        // it of every order whose guarantee still runs.
        {u"MainTableIdStatus"_s, u"MainTable"_s,
         u"CREATE INDEX MainTableIdStatus ON MainTable (Id, Status)"_s, 2},
        // A list sorted by intake date read in its order, beside MainTableMode for the
        // lists in order-number order: the first screen shows without sorting every row.
        {u"MainTableModeDate"_s, u"MainTable"_s,
         u"CREATE INDEX MainTableModeDate ON MainTable (Status, Erased, GetDate)"_s, 3},
        {u"PhotosHardware"_s, u"Photos"_s, u"CREATE INDEX PhotosHardware ON Photos (HardwareId, Kind, Id)"_s,
         PhotosVersion},
        {u"ClientContactsClient"_s, u"ClientContacts"_s,
         u"CREATE UNIQUE INDEX ClientContactsClient ON ClientContacts (ClientId)"_s, NotifyVersion},
        {u"MessageTemplatesKey"_s, u"MessageTemplates"_s,
         u"CREATE UNIQUE INDEX MessageTemplatesKey ON MessageTemplates (Event, Channel)"_s, NotifyVersion},
        // One message per event of one repair, channel and repetition, whichever desk queues it.
        {u"OutboxOnce"_s, u"Outbox"_s,
         u"CREATE UNIQUE INDEX OutboxOnce ON Outbox (OrderId, RepairId, Event, Channel, Occurrence)"_s,
         NotifyVersion},
        {u"OutboxDue"_s, u"Outbox"_s, u"CREATE INDEX OutboxDue ON Outbox (State, NextTryAt)"_s,
         NotifyVersion},
    };
}

QList<ViewDef> makeViews()
{
    return {{u"VisibleToolBar"_s,
             u"CREATE VIEW VisibleToolBar AS SELECT Id, Name, Image, ButtonName, Visible, "
             u"Position FROM ToolBar WHERE Visible = true ORDER BY Position"_s}};
}

QList<CaptionDef> makeCaptions()
{
    // Titles are the keys by which grid columns find their rows; keep them distinct.
    return {
        {u"Id"_s, u"№"_s, 50, true, 2, 2, u"MainTable.Id"_s, u"Номер заказа"_s, 1},
        {u"GetDate"_s, u"Дата приема"_s, 80, true, 2, 2, u"MainTable.GetDate"_s, u"Дата приема в ремонт"_s,
         2},
        {u"Name"_s, u"Аппарат"_s, 210, true, 2, 1, u"Name"_s, u"Аппарат (тип, фирма, модель)"_s, 3},
        {u"ClientName"_s, u"Клиент"_s, 170, true, 2, 1, u"ClientName"_s, u"Клиент"_s, 4},
        {u"MasterName"_s, u"Мастер"_s, 110, true, 2, 1, u"MasterName"_s, u"Мастер"_s, 5},
        {u"DocNum"_s, u"Квитанция"_s, 70, false, 2, 3, u"MainTable.DocNum"_s, u"Номер квитанции"_s, 6},
        {u"TypeName"_s, u"Тип"_s, 110, false, 2, 1, u"TypeName"_s, u"Тип устройства"_s, 7},
        {u"FirmName"_s, u"Фирма"_s, 110, false, 2, 1, u"FirmName"_s, u"Фирма-производитель"_s, 8},
        {u"Model"_s, u"Модель"_s, 100, false, 2, 1, u"MainTable.Model"_s, u"Модель"_s, 9},
        {u"Number"_s, u"Заводской номер"_s, 110, false, 2, 1, u"MainTable.Number"_s, u"Заводской номер"_s,
         10},
        {u"ClientAddress"_s, u"Адрес клиента"_s, 180, false, 2, 1, u"ClientAddress"_s, u"Адрес клиента"_s,
         11},
        {u"ClientHPhone"_s, u"Дом. телефон"_s, 90, false, 2, 1, u"ClientHPhone"_s,
         u"Домашний телефон клиента"_s, 12},
        {u"ClientWPhone"_s, u"Раб. телефон"_s, 90, false, 2, 1, u"ClientWPhone"_s,
         u"Рабочий телефон клиента"_s, 13},
        {u"Complection"_s, u"Комплектность"_s, 140, false, 2, 1, u"MainTable.Complection"_s,
         u"Комплектность"_s, 14},
        {u"Diagnose"_s, u"Неисправность"_s, 180, false, 2, 1, u"MainTable.Diagnose"_s,
         u"Неисправность со слов клиента"_s, 15},
        {u"RepairDate"_s, u"Дата ремонта"_s, 80, false, 2, 2, u"RepairDate"_s, u"Дата ремонта"_s, 16},
        {u"MemoField"_s, u"Примечание"_s, 180, false, 2, 1, u"MainTable.Id"_s, u"Примечание"_s, 17},
        {u"PhotoCount"_s, u"Снимки"_s, 55, false, 2, 3, u"PhotoCount"_s, u"Количество снимков аппарата"_s, 18,
         PhotosVersion},
    };
}

QList<ToolButtonDef> makeToolButtons()
{
    // buttonName is the object name of the menu action the button runs.
    return {
        {u"Добавление аппарата"_s, 0, u"actionAddDevice"_s, true, 1},
        {u"Свойства аппарата"_s, 1, u"actionProperties"_s, true, 2},
        {u"Детали на ремонт аппарата"_s, 2, u"actionDetails"_s, true, 3},
        {u"Пометить как отремонтированный"_s, 3, u"actionMarkRepaired"_s, true, 5},
        {u"Выдать аппарат клиенту"_s, 4, u"actionIssue"_s, true, 6},
        {u"Удаление аппарата"_s, 5, u"actionDelete"_s, true, 8},
        {u"Квитанция о получении в ремонт"_s, 6, u"actionDocGetting"_s, true, 10},
        {u"Квитанция о выдаче аппарата"_s, 7, u"actionDocSending"_s, true, 11},
        {u"Поиск аппарата"_s, 8, u"actionFind"_s, true, 13},
        {u"Справочник клиентов"_s, 9, u"actionClients"_s, true, 14},
        {u"Калькулятор"_s, 10, u"actionCalculator"_s, true, 16},
        {u"Обновить главную таблицу"_s, 11, u"actionRefresh"_s, false, 0},
        {u"Восстановить аппарат из корзины"_s, 12, u"actionRestore"_s, false, 0},
        {u"Возврат аппарата в доработку"_s, 13, u"actionReturnToRework"_s, false, 0},
        {u"Возврат аппарата по гарантии"_s, 14, u"actionWarrantyReturn"_s, false, 0},
        {u"Свойства клиента"_s, 15, u"actionClientProperties"_s, false, 0},
        {u"Уведомление о выполнении заказа"_s, 16, u"actionDocSuccess"_s, false, 0},
        {u"Предупреждение клиенту о задержке"_s, 17, u"actionDocAttention"_s, false, 0},
        {u"Экспорт главной таблицы"_s, 18, u"actionExport"_s, false, 0},
        {u"Работники организации"_s, 19, u"actionStaff"_s, false, 0},
        {u"Категории фирм-производителей"_s, 20, u"actionFirms"_s, false, 0},
        {u"Типы устройств"_s, 21, u"actionTypes"_s, false, 0},
        {u"Отчет работы организации за год"_s, 22, u"actionYearReport"_s, false, 0},
        {u"Расчет зарплаты"_s, 23, u"actionSalary"_s, false, 0},
        {u"Записная телефонная книжка"_s, 24, u"actionPhoneBook"_s, false, 0},
        {u"Дозвон до абонента"_s, 25, u"actionDialer"_s, false, 0},
        {u"Настройки"_s, 26, u"actionSettings"_s, false, 0},
        {u"Заблокировать систему"_s, 27, u"actionLock"_s, false, 0},
        {u"Создать резервную копию"_s, 28, u"actionBackup"_s, false, 0},
        {u"Справка"_s, 29, u"actionHelp"_s, false, 0},
        {u"Выход из программы"_s, 30, u"actionExit"_s, false, 0},
    };
}

// The upgrade steps, one per version, in the terms of the declarations above.

// The lists read in order-number order, the intake year, the repair date and the warranty
// pass from indexes.
void upgradeToVersion2(SchemaUpgrade& up)
{
    for (const QString& name : {u"MainTableStatus"_s, u"RepairedHardware"_s, u"SendedHardware"_s})
        up.dropIndex(name);
    for (const QString& name : {u"MainTableMode"_s, u"MainTableGetDate"_s, u"RepairedHardwareDate"_s,
                                u"SendedHardwareGuaranty"_s, u"SendedGuaranty"_s, u"MainTableIdStatus"_s})
        up.createIndex(name);
}

// A list sorted by intake date read in its order.
void upgradeToVersion3(SchemaUpgrade& up)
{
    up.createIndex(u"MainTableModeDate"_s);
}

// Photos of a device, read by order, and a grid column that counts them.
void upgradeToPhotos(SchemaUpgrade& up)
{
    up.addTable(u"Photos"_s);
    up.createIndex(u"PhotosHardware"_s);
    up.addCaption(u"PhotoCount"_s);
}

// Clients told by SMS and e-mail: their contacts, the texts and the outbox.
void upgradeToNotify(SchemaUpgrade& up)
{
    for (const QString& table : {u"ClientContacts"_s, u"MessageTemplates"_s, u"Outbox"_s})
        up.addTable(table);
    for (const QString& index :
         {u"ClientContactsClient"_s, u"MessageTemplatesKey"_s, u"OutboxOnce"_s, u"OutboxDue"_s})
        up.createIndex(index);
}

SchemaDescription makeDescription()
{
    SchemaDescription d;
    d.version = Schema::Version;
    d.tables = makeTables();
    d.indexes = makeIndexes();
    d.views = makeViews();
    d.captions = makeCaptions();
    d.toolButtons = makeToolButtons();
    d.steps = {{2, upgradeToVersion2},
               {3, upgradeToVersion3},
               {PhotosVersion, upgradeToPhotos},
               {NotifyVersion, upgradeToNotify}};
    return d;
}

} // namespace

const SchemaDescription& Schema::description()
{
    static const SchemaDescription d = makeDescription();
    return d;
}

const QList<TableDef>& Schema::tables()
{
    return description().tables;
}

const TableDef& Schema::table(const QString& name)
{
    return description().table(name);
}

// Lists the columns of the newest layout, Id included, without regard to since; columnsAt() is the
// one that goes by version.
QStringList Schema::columnNames(const QString& tableName)
{
    QStringList names;
    for (const ColumnDef& c : table(tableName).columns)
        names << c.name;
    return names;
}

const QList<CaptionDef>& Schema::captions()
{
    return description().captions;
}

const QList<ToolButtonDef>& Schema::toolButtons()
{
    return description().toolButtons;
}

QList<ColumnDef> Schema::columnsAt(const TableDef& table, int version)
{
    return table.columnsAt(version);
}

QList<SchemaObject> Schema::objects(const Dialect& d, int version)
{
    return description().objects(d, version);
}

void Schema::create(Database& db)
{
    create(db, description());
}

void Schema::create(Database& db, const SchemaDescription& schema)
{
    db.transaction([&] {
        for (const SchemaObject& o : schema.objects(db.dialect(), schema.version))
            db.exec(o.sql);
        for (const CaptionDef& c : schema.captions)
            if (c.since <= schema.version)
                SchemaUpgrade::insertRow(db, c);
        for (const ToolButtonDef& b : schema.toolButtons)
            if (b.since <= schema.version)
                SchemaUpgrade::insertRow(db, b);
        db.exec(u"INSERT INTO SchemaInfo (Version) VALUES (%1)"_s.arg(schema.version));
    });
}

void Schema::grantRowAccess(Database& db, const QString& role)
{
    if (db.dialect().isFileBased())
        return;
    if (!db.scalar(u"SELECT 1 FROM pg_roles WHERE rolname = ?"_s, {role}).isValid())
        throw DatabaseError(u"Роли \"%1\" на сервере нет: создайте ее (createuser) и повторите."_s.arg(role));
    const QString grantee = db.handle().driver()->escapeIdentifier(role, QSqlDriver::TableName);
    db.transaction([&] {
        db.exec(u"GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO "_s + grantee);
        // The keys the desks' new rows take.
        db.exec(u"GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO "_s + grantee);
    });
}

QString Schema::ownerIfNotUs(const Database& db)
{
    if (db.dialect().isFileBased())
        return {};
    return db
        .scalar(u"SELECT tableowner FROM pg_tables WHERE schemaname = current_schema() "
                u"AND tablename = 'schemainfo' AND NOT pg_has_role(current_user, tableowner, 'USAGE') "
                u"AND NOT (SELECT rolsuper FROM pg_roles WHERE rolname = current_user)"_s)
        .toString();
}

// Returns 0 both when SchemaInfo is absent and when it has no rows, as MAX() then gives NULL. The
// list of tables is consulted first because a query on a missing table would fail. Case is ignored
// since PostgreSQL folds unquoted names to lower case and lists the table as schemainfo.
int Schema::storedVersion(const Database& db)
{
    const QStringList tablesPresent = db.handle().tables();
    bool found = false;
    for (const QString& t : tablesPresent)
        found = found || t.compare(u"SchemaInfo"_s, Qt::CaseInsensitive) == 0;
    if (!found)
        return 0;
    return db.scalar(u"SELECT MAX(Version) FROM SchemaInfo"_s).toInt();
}

void Schema::dropLaterTables(Database& db)
{
    const int version = storedVersion(db);
    if (version == 0)
        return;
    const QStringList present = db.handle().tables();
    db.transaction([&] {
        for (const TableDef& t : tables()) {
            if (t.since <= version)
                continue;
            for (const QString& p : present)
                if (p.compare(t.name, Qt::CaseInsensitive) == 0)
                    db.exec(u"DROP TABLE "_s + t.name);
        }
    });
}

void Schema::upgrade(Database& db)
{
    SchemaUpgrade::run(db, description());
}

void Schema::upgrade(Database& db, const SchemaDescription& schema)
{
    SchemaUpgrade::run(db, schema);
}

QString Schema::sortSqlOf(const QString& fieldName)
{
    for (const CaptionDef& c : captions())
        if (c.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.sortSql;
    return {};
}

bool Schema::isSortExpression(const QString& sql)
{
    for (const CaptionDef& c : captions())
        if (c.sortSql == sql)
            return true;
    return false;
}

} // namespace korvel

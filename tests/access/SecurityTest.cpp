/*
 * Drives the accounts window and its user editor through their widgets, then checks both what they
 * show and what the Passwords table holds. A test builds a Fixture, puts accounts in through the
 * book or as raw rows, opens a window and finds its controls by object name. A modal dialog blocks
 * the click that opens it, so its handler is registered with onNextModal before that click and its
 * findings are read after it. Messages and questions are collected in the shared scripted() state,
 * where answers must be queued before the click that asks for them.
 */
#include "access/Security.h"
#include "access/AccountsBook.h"
#include "access/AddUserSecurity.h"
#include "access/PasswordHash.h"
#include "data/Database.h"
#include "settings/Settings.h"
#include "tests/support/Interact.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace korvel;
using namespace korvel::test;

namespace {

// Members are initialised in the order of declaration: the settings take their directory from tdb
// and the book its database, so tdb has to stay first.
struct Fixture
{
    TestDatabase tdb;
    Settings settings{tdb.dir().filePath(u"korvel2.ini"_s)};
    AccountsBook book{tdb.db()};

    // scripted() lives outside the fixture. Clearing it here lets a test expect exact counts, such
    // as one message, whatever ran before it.
    explicit Fixture(const QString& engine = u"sqlite"_s) : tdb(engine) { scripted().clear(); }

    qint64 idOf(const QString& login)
    {
        return tdb->scalar(u"SELECT Id FROM Passwords WHERE Login = ?"_s, {login}).toLongLong();
    }
};

QTreeWidget* treeOf(QWidget* window)
{
    return window->findChild<QTreeWidget*>(u"accountsTree"_s);
}

// The tree as text: "Group: login, login" per group.
QStringList shape(QTreeWidget* tree)
{
    // Only the first column is read, and the order of rows is kept, so one comparison checks both
    // grouping and sorting. A group without children gives its name, a colon and a space, as in
    // "Начальство: ".
    QStringList out;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = tree->topLevelItem(g);
        QStringList children;
        for (int c = 0; c < group->childCount(); ++c)
            children << group->child(c)->text(0);
        out << group->text(0) + u": "_s + children.join(u", "_s);
    }
    return out;
}

// Logins sit one level below the group rows, hence the recursive search. The match is
// case-sensitive, so "Борис" and "борис" are different items. The result is null for an absent
// login, and select() and doubleClick() dereference it, so pass them only logins that the tree
// holds.
QTreeWidgetItem* itemFor(QTreeWidget* tree, const QString& login)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(login, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void select(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // Making an item current selects it only in some selection modes, so the selection is also set
    // outright.
    tree->setCurrentItem(item);
    item->setSelected(true);
}

void doubleClick(QTreeWidget* tree, QTreeWidgetItem* item)
{
    select(tree, item);
    // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and not
    // to the tree. The rows must be laid out by then, so tests that use this show the window
    // first.
    const QRect rect = tree->visualItemRect(item);
    // The view takes a double click only on the row its last press went to.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
}

// What the editor showed when it came up.
struct EditorSeen
{
    QString title;
    QString confirmText;
    // Starts at a value that currentIndex() does not return, as -1 already means that nothing is
    // chosen. An editor that was never seen thus cannot pass for one with a known position.
    int typePosition = -2;
    QString description;
    QString login;
    QString password;
};

// Fills the editor that the window opens and confirms it; cancels it when it stays open.
std::shared_ptr<ModalSeen> fillEditor(EditorSeen& seen, int typePosition, const QString& login,
                                      const QString& password)
{
    // The login and password are copied because the caller's temporaries are gone by the time the
    // dialog opens. seen is held by reference and must outlive the dialog.
    return onNextModal([&seen, typePosition, login, password](QWidget* dialog) {
        auto* type = dialog->findChild<QComboBox*>(u"typeList"_s);
        auto* loginEdit = dialog->findChild<QLineEdit*>(u"loginEdit"_s);
        auto* passwordEdit = dialog->findChild<QLineEdit*>(u"passwordEdit"_s);
        // The state is recorded before anything is typed, in the order in which EditorSeen
        // declares its members.
        seen = {dialog->windowTitle(), dialog->findChild<QPushButton*>(u"confirmButton"_s)->text(),
                type->currentIndex(),  dialog->findChild<QLabel*>(u"descriptionLabel"_s)->text(),
                loginEdit->text(),     passwordEdit->text()};
        type->setCurrentIndex(typePosition);
        // When an account is changed the editor opens with its login filled in, and typing would
        // add to it. The password field opens empty and needs no clearing.
        loginEdit->clear();
        typeKeys(loginEdit, login);
        typeKeys(passwordEdit, password);
        clickButton(dialog, u"confirmButton"_s);
        // A refused confirmation leaves the editor open. Without the cancel its modal loop would
        // go on and the click that opened it would not return.
        if (dialog->isVisible())
            clickButton(dialog, u"cancelButton"_s);
    });
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// of the same name, which reads them with QFETCH.
class SecurityTest : public QObject
{
    Q_OBJECT

private slots:
    void groupsInOrderWithMaskedPasswords_data() { addEngineColumn(); }
    void groupsInOrderWithMaskedPasswords()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // The last argument is the user type: 1 goes to the administrators, 2 to the dispatchers
        // and 3 to the chiefs. A dispatcher is added first so that the expected order of groups
        // cannot come from the order of adding.
        f.book.add(u"Dispatch"_s, u"disp-secret"_s, 2);
        f.book.add(u"Админ"_s, u"admin-secret"_s, 1);
        f.book.add(u"Шеф"_s, u"chief-secret"_s, 3);
        f.book.add(u"Dispatch2"_s, u"disp2-secret"_s, 2);
        // These two rows bypass the book, so their Pass column holds the text itself and no check
        // of the type stands in the way.
        f.tdb->append(u"Passwords"_s, {u"Старый"_s, u"plain-secret"_s, 1}); // held as typed
        f.tdb->append(u"Passwords"_s, {u"Stray"_s, u"stray-secret"_s, 7});  // no such type

        Security window(f.tdb.db(), f.settings);
        QCOMPARE(window.windowTitle(), u"Учетные записи пользователей программы"_s);
        QTreeWidget* tree = treeOf(&window);
        QCOMPARE(tree->headerItem()->text(0), u"login пользователя"_s);
        QCOMPARE(tree->headerItem()->text(1), u"пароль"_s);
        // The groups come in the order of types 1, 3, 2. Stray, with type 7, belongs to none of
        // them and is not shown at all.
        QCOMPARE(shape(tree), (QStringList{u"Администратор: Админ, Старый"_s, u"Начальство: Шеф"_s,
                                           u"Диспетчеры: Dispatch, Dispatch2"_s}));

        // Neither the typed passwords, nor the prefix of a hash, nor a whole stored Pass value may
        // appear in a cell. The stored values are read from the table below, which also brings in
        // the password of Stray.
        QStringList secrets{u"disp-secret"_s,  u"admin-secret"_s, u"chief-secret"_s,
                            u"disp2-secret"_s, u"plain-secret"_s, u"$argon2id$"_s};
        QSqlQuery stored = f.tdb->query(u"SELECT Pass FROM Passwords"_s);
        while (stored.next())
            secrets << stored.value(0).toString();
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = tree->topLevelItem(g);
            QVERIFY(group->isExpanded());
            // Group rows carry -1 where account rows carry their Id, which is how the two kinds
            // can be told apart.
            QCOMPARE(group->data(0, Qt::UserRole).toLongLong(), -1);
            for (int c = 0; c < group->childCount(); ++c) {
                const QTreeWidgetItem* item = group->child(c);
                // The mask has a fixed length: "disp-secret" with 11 characters and "admin-secret"
                // with 12 both show ten asterisks, so it does not give the length away.
                QCOMPARE(item->text(1), u"**********"_s);
                QCOMPARE(item->data(0, Qt::UserRole).toLongLong(), f.idOf(item->text(0)));
                for (int column = 0; column < 2; ++column)
                    for (const QString& secret : std::as_const(secrets))
                        QVERIFY2(!item->text(column).contains(secret), qPrintable(item->text(column)));
            }
        }
    }

    void emptyRegisterShowsThreeEmptyGroups()
    {
        Fixture f;
        Security window(f.tdb.db(), f.settings);
        QCOMPARE(shape(treeOf(&window)),
                 (QStringList{u"Администратор: "_s, u"Начальство: "_s, u"Диспетчеры: "_s}));
    }

    void onlyAdministratorsOpenTheWindow_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("opens");
        QTest::newRow("administrator") << 1 << true;
        QTest::newRow("dispatcher") << 2 << false;
        QTest::newRow("chief") << 3 << false;
    }
    void onlyAdministratorsOpenTheWindow()
    {
        QFETCH(int, type);
        QFETCH(bool, opens);
        Fixture f;
        QString title;
        // For an administrator run() does not return until the window is closed, so the handler
        // has to close it.
        auto seen = onNextModal([&title](QWidget* window) {
            title = window->windowTitle();
            clickButton(window, u"closeButton"_s);
        });
        QCOMPARE(Security::run(f.tdb.db(), f.settings, type, nullptr), opens);
        // For the refused types no window comes up, so the handler that still waits for one is
        // told to stop.
        seen->stop = true;
        QCOMPARE(seen->appeared, opens);
        if (opens) {
            QCOMPARE(title, u"Учетные записи пользователей программы"_s);
            QVERIFY(scripted().messages.isEmpty());
        } else {
            QCOMPARE(scripted().messages.size(), 1);
            QCOMPARE(scripted().messages.first().text,
                     u"У Вас отсутствуют права на изменение данных настроек"_s);
            QCOMPARE(scripted().messages.first().caption, u"Политика безопасности"_s);
        }
    }

    void addingThroughTheEditor_data() { addEngineColumn(); }
    void addingThroughTheEditor()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.book.add(u"Иван"_s, u"p"_s, 2);
        Security window(f.tdb.db(), f.settings);
        window.show();

        EditorSeen seen;
        // Positions in the type list count from 0 and user types from 1, so position 2 stores type
        // 3 and Пётр appears among the chiefs.
        auto modal = fillEditor(seen, 2, u"Пётр"_s, u"Секрет-9"_s);
        clickButton(&window, u"addButton"_s);
        QVERIFY(modal->appeared);
        QCOMPARE(seen.title, u"добавление пользователя"_s);
        QCOMPARE(seen.confirmText, u"добавить"_s);
        QCOMPARE(seen.typePosition, 0);
        QCOMPARE(seen.description, AddUserSecurity::description(0));
        QCOMPARE(shape(treeOf(&window)),
                 (QStringList{u"Администратор: "_s, u"Начальство: Пётр"_s, u"Диспетчеры: Иван"_s}));
        // The column is read directly, because the book would not show whether the password was
        // stored hashed or as typed.
        const QString pass =
            f.tdb->scalar(u"SELECT Pass FROM Passwords WHERE Id = %1"_s.arg(f.idOf(u"Пётр"_s))).toString();
        QVERIFY(PasswordHash::isHashed(pass));
        QVERIFY(PasswordHash::matches(pass, u"Секрет-9"_s));

        // The same login in other letters is refused and the editor stays open.
        auto again = fillEditor(seen, 0, u"иВАН"_s, u"x"_s);
        clickButton(&window, u"addButton"_s);
        QVERIFY(again->appeared);
        // One message in all also proves that the first, successful addition gave none.
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages.first().caption, u"Добавление пользователя"_s);
        QVERIFY(scripted().messages.first().warning);
        QCOMPARE(f.tdb->scalar(u"SELECT COUNT(*) FROM Passwords"_s).toLongLong(), 2);
    }

    void editorRefusesEmptyFields_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::newRow("no login") << QString() << u"x"_s;
        QTest::newRow("no password") << u"Новый"_s << QString();
    }
    void editorRefusesEmptyFields()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        Fixture f;
        // The first pass adds a new account to an empty register. The second changes account 1,
        // which is the first row of the fresh table and is added only in that pass, so
        // hasAccounts() can be checked in the first.
        for (const std::optional<qint64>& id : {std::optional<qint64>(), std::optional<qint64>(1)}) {
            if (id)
                f.book.add(u"Был"_s, u"старый"_s, 1);
            // Both passes share one fixture, and each expects exactly one message.
            scripted().clear();
            AddUserSecurity editor(f.tdb.db(), f.settings, id);
            editor.show();
            auto* loginEdit = editor.findChild<QLineEdit*>(u"loginEdit"_s);
            // In the second pass the field already holds "Был". Left there, it would turn the row
            // without a login into a valid one.
            loginEdit->clear();
            typeKeys(loginEdit, login);
            typeKeys(editor.findChild<QLineEdit*>(u"passwordEdit"_s), password);
            clickButton(&editor, u"confirmButton"_s);
            QVERIFY(editor.isVisible());
            QCOMPARE(scripted().messages.size(), 1);
            QCOMPARE(scripted().messages.first().caption, u"Учетные записи"_s);
            QVERIFY(scripted().messages.first().warning);
            if (id) {
                // A refusal must leave the whole account alone: the login typed in the row without
                // a password is not stored either, and the old password still works.
                QCOMPARE(f.book.account(*id)->login, u"Был"_s);
                QVERIFY(f.book.authenticate(u"Был"_s, u"старый"_s));
            } else {
                QVERIFY(!f.book.hasAccounts());
            }
        }
    }

    void changingByDoubleClick_data() { addEngineColumn(); }
    void changingByDoubleClick()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.book.add(u"Анна"_s, u"old"_s, 3);
        f.book.add(u"Борис"_s, u"b"_s, 1);
        Security window(f.tdb.db(), f.settings);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTreeWidget* tree = treeOf(&window);

        EditorSeen seen;
        auto modal = fillEditor(seen, 1, u"борис"_s, u"new"_s); // another's login is accepted
        doubleClick(tree, itemFor(tree, u"Анна"_s));
        QVERIFY(modal->appeared);
        QCOMPARE(seen.title, u"изменение данных пользователя"_s);
        QCOMPARE(seen.confirmText, u"изменить"_s);
        QCOMPARE(seen.typePosition, 2);
        QCOMPARE(seen.description, AddUserSecurity::description(2));
        QCOMPARE(seen.login, u"Анна"_s);
        QVERIFY(seen.password.isEmpty());
        // Анна had type 3, shown as position 2. Position 1 stores type 2, so the renamed account
        // moves from the chiefs to the dispatchers.
        QCOMPARE(shape(tree),
                 (QStringList{u"Администратор: Борис"_s, u"Начальство: "_s, u"Диспетчеры: борис"_s}));
        QVERIFY(!f.book.authenticate(u"Анна"_s, u"old"_s));
        // Logins are compared without regard to case, so "БОРИС" now fits two accounts: type 1
        // with password "b" and type 2 with "new". Getting type 2 shows that the password decides
        // between them.
        QCOMPARE(f.book.authenticate(u"БОРИС"_s, u"new"_s)->userType, 2);

        // A group row opens nothing, by double click or by the button.
        auto none = onNextModal([](QWidget* dialog) { clickButton(dialog, u"cancelButton"_s); });
        doubleClick(tree, tree->topLevelItem(0));
        clickButton(&window, u"changeButton"_s);
        // Clearing the selection leaves the group row current, so the next click tries the button
        // with a current row but nothing selected.
        tree->clearSelection();
        clickButton(&window, u"changeButton"_s);
        // Gives a dialog opened by mistake time to appear before the handler is stopped.
        QTest::qWait(50);
        none->stop = true;
        QVERIFY(!none->appeared);
    }

    void deletingAsksFirst_data() { addEngineColumn(); }
    void deletingAsksFirst()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.book.add(u"Один"_s, u"1"_s, 1);
        f.book.add(u"Два"_s, u"2"_s, 2);
        Security window(f.tdb.db(), f.settings);
        QTreeWidget* tree = treeOf(&window);

        select(tree, tree->topLevelItem(2)); // a group: nothing is asked
        clickButton(&window, u"deleteButton"_s);
        QVERIFY(scripted().questions.isEmpty());

        select(tree, itemFor(tree, u"Два"_s));
        scripted().answers.enqueue(false);
        clickButton(&window, u"deleteButton"_s);
        QCOMPARE(scripted().questions.size(), 1);
        QCOMPARE(scripted().questions.first().text, u"Вы действительно хотите удалить пользователя?"_s);
        QCOMPARE(scripted().questions.first().defaultAnswer, DefaultAnswer::No);
        QCOMPARE(scripted().questions.first().caption, u"Удаление пользователя"_s);
        QCOMPARE(shape(tree),
                 (QStringList{u"Администратор: Один"_s, u"Начальство: "_s, u"Диспетчеры: Два"_s}));

        // The last administrator stays while another account remains: told why, nothing asked.
        select(tree, itemFor(tree, u"Один"_s));
        clickButton(&window, u"deleteButton"_s);
        // The count is still the one from the refused deletion of Два, so no second question was
        // asked.
        QCOMPARE(scripted().questions.size(), 1);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages.first().caption, u"Удаление пользователя"_s);
        QVERIFY(scripted().messages.first().warning);
        QVERIFY(
            scripted().messages.first().text.startsWith(u"Это последняя учетная запись администратора."_s));
        QCOMPARE(shape(tree),
                 (QStringList{u"Администратор: Один"_s, u"Начальство: "_s, u"Диспетчеры: Два"_s}));

        // Once the dispatcher is gone, the administrator may go too: then nobody logs in.
        select(tree, itemFor(tree, u"Два"_s));
        scripted().answers.enqueue(true);
        clickButton(&window, u"deleteButton"_s);
        // The item is looked up again by login, since pointers taken before a deletion may no
        // longer be valid.
        select(tree, itemFor(tree, u"Один"_s));
        scripted().answers.enqueue(true);
        clickButton(&window, u"deleteButton"_s);
        QCOMPARE(shape(tree), (QStringList{u"Администратор: "_s, u"Начальство: "_s, u"Диспетчеры: "_s}));
        QCOMPARE(f.tdb->scalar(u"SELECT COUNT(*) FROM Passwords"_s).toLongLong(), 0);
    }

    // The editor does not make the last administrator a dispatcher or a chief while other
    // accounts remain; the editor stays open and the account as it was.
    void theLastAdministratorKeepsItsType()
    {
        Fixture f;
        f.book.add(u"Один"_s, u"1"_s, 1);
        f.book.add(u"Два"_s, u"2"_s, 3);
        Security window(f.tdb.db(), f.settings);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTreeWidget* tree = treeOf(&window);
        bool stayedOpen = false;
        auto modal = onNextModal([&stayedOpen](QWidget* dialog) {
            auto* type = dialog->findChild<QComboBox*>(u"typeList"_s);
            QTest::keyClick(type, Qt::Key_Down); // "диспетчер"
            // An empty password would be refused for its own reason. With one typed, only the
            // change of type is left to refuse.
            typeKeys(dialog->findChild<QLineEdit*>(u"passwordEdit"_s), u"новый"_s);
            QTest::keyClick(dialog->findChild<QLineEdit*>(u"passwordEdit"_s), Qt::Key_Return);
            stayedOpen = dialog->isVisible();
            if (stayedOpen)
                clickButton(dialog, u"cancelButton"_s);
        });
        doubleClick(tree, itemFor(tree, u"Один"_s));
        QVERIFY(modal->appeared);
        QVERIFY(stayedOpen);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages.first().caption, u"Учетные записи"_s);
        // The caption is the same as for empty fields, so the text has to show which refusal this
        // was.
        QVERIFY(scripted().messages.first().text.contains(u"сменить ее тип"_s));
        // The old password still opens the account, so the new one typed along with the type was
        // not stored.
        QCOMPARE(f.book.authenticate(u"Один"_s, u"1"_s)->userType, 1);
        QCOMPARE(shape(tree),
                 (QStringList{u"Администратор: Один"_s, u"Начальство: Два"_s, u"Диспетчеры: "_s}));
    }

    void editorTypeListAndDescriptions()
    {
        Fixture f;
        AddUserSecurity editor(f.tdb.db(), f.settings, std::nullopt);
        auto* type = editor.findChild<QComboBox*>(u"typeList"_s);
        auto* description = editor.findChild<QLabel*>(u"descriptionLabel"_s);
        QCOMPARE(type->count(), 3);
        QCOMPARE(type->itemText(0), u"администратор"_s);
        QCOMPARE(type->itemText(1), u"диспетчер"_s);
        QCOMPARE(type->itemText(2), u"начальник"_s);
        QVERIFY(!type->isEditable());
        const QStringList expected{
            u"этот тип учетной записи гарантирует его обладателю доступ к абсолютно любым данным, отчетам и "
            u"настройкам"_s,
            u"этот тип учетной записи позволяет просматривать данные, отчеты, печатать документы и "
            u"настраивать "
            u"программу"_s,
            u"этот тип учетной записи предназначен для ввода/редактирования данных и вывода их на печать"_s};
        QCOMPARE(description->text(), expected.at(0));
        // The list starts at position 0 and each step moves to a different one, because a combo
        // box reports no change when the same index is set again.
        for (int position : {2, 1, 0, 2}) {
            type->setCurrentIndex(position);
            QCOMPARE(description->text(), expected.at(position));
        }

        editor.show();
        // The application has a focus widget only while one of its windows is active, so the check
        // waits for that.
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QCOMPARE(QApplication::focusWidget(), type);
        auto* password = editor.findChild<QLineEdit*>(u"passwordEdit"_s);
        QTest::keyClicks(password, u"Pass"_s);
        QCOMPARE(password->displayText(), u"****"_s);
    }

    void editorLeavesAnUnknownTypeUnchosen()
    {
        Fixture f;
        const qint64 id = f.tdb->append(u"Passwords"_s, {u"Stray"_s, u"x"_s, 7});
        AddUserSecurity editor(f.tdb.db(), f.settings, id);
        // Type 7 has no position in the list. Falling back to position 0 would present the account
        // as an administrator.
        QCOMPARE(editor.findChild<QComboBox*>(u"typeList"_s)->currentIndex(), -1);
        QVERIFY(editor.findChild<QLabel*>(u"descriptionLabel"_s)->text().isEmpty());
        QCOMPARE(editor.findChild<QLineEdit*>(u"loginEdit"_s)->text(), u"Stray"_s);
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
KORVEL_TEST_MAIN(SecurityTest)
#include "SecurityTest.moc"

#pragma once

// A register with one fully described order (a repaired and issued television with three
// parts) and one bare order (no master, no client row, no repair, no parts), and the
// workshop's details in the settings. The macros and the documents read their values
// through the program's own order summary.

#include "documents/MacroExpander.h"
#include "register/OrderAttribute.h"
#include "settings/Settings.h"
#include "tests/support/TestDatabase.h"

#include <QSqlRecord>

namespace korvel::test {

struct OrderFixture
{
    explicit OrderFixture(const QString& engine);

    // The order's row of the main query, as the grid holds it.
    QSqlRecord row(qint64 id);
    // Attribute and parts sources for an order, as the main window gives them.
    MacroExpander::Attributes attributes(qint64 id);
    MacroExpander::Parts parts(qint64 id) { return MacroExpander::partsFromDatabase(t.db(), id); }
    MacroExpander::IntakeDate intakeDate(qint64 id);
    QString currencySuffix() const;
    // A document of the delivered templates filled for an order on 8 March 2026, as the
    // document command makes it; the file shown. The templates must be in programFolder.
    QString generate(const QString& programFolder, int tag, qint64 order);

    // The Documents folder of the source tree.
    static QString sourceDocuments();
    // A program folder holding the delivered templates.
    static void installTemplates(const QString& programFolder);
    // A test's "tag" column with a row for each of the four documents.
    static void addDocumentTags();

    // An order with long texts wherever a person's text goes, a price of work of 87 654,32
    // and parts that total 1 234 567,89; the workshop's details are made long as well.
    qint64 addLongOrder(int parts);

    TestDatabase t;
    Settings settings;
    OrderAttribute summary;
    qint64 full = 0;
    qint64 bare = 0;
};

} // namespace korvel::test

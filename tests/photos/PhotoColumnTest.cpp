// The grid's "Снимки" column: hidden until chosen, then each order's photo count, right-
// aligned and sortable by the count on both engines.

#include "data/Database.h"
#include "data/OrderRow.h"
#include "photos/PhotoStore.h"
#include "register/GridColumns.h"
#include "register/MainState.h"
#include "register/MainTableModel.h"
#include "tests/support/Interact.h"
#include "tests/support/TestMain.h"

using namespace Qt::StringLiterals;
using namespace korvel;
using namespace korvel::test;

// Gives four orders different numbers of photos, turns the hidden count column on in Captions, and
// reads the sorted grid back through MainTableModel. The column's position among the visible ones
// links the parts: it is the sort column of the state and the cell index of the model.
class PhotoColumnTest : public QObject
{
    Q_OBJECT

private slots:
    void countsShowAndSort_data() { addEngineColumn(); }
    void countsShowAndSort()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        QList<qint64> orders;
        // Document numbers run 1 to 4, so orders[i] has number i + 1; the order of equal counts
        // depends on it.
        for (int i = 0; i < 4; ++i)
            orders << t->append(u"MainTable"_s, OrderRow().model(u"M%1"_s.arg(i)).docNum(i + 1).values());
        PhotoStore store(t.db());
        // One small picture serves all five rows, as only their number matters.
        QImage frame(200, 100, QImage::Format_RGB32);
        frame.fill(Qt::red);
        const ImportedPhoto p = PhotoImport::fromImage(frame);
        // Order 0 has two, order 2 three, the others none.
        for (qint64 o : {orders[0], orders[0], orders[2], orders[2], orders[2]})
            store.add(o, PhotoKind::Intake, p, 12);

        // The column has to be hidden at first, or the UPDATE below would prove nothing.
        bool shownBefore = false;
        for (const GridColumn& c : GridColumns::visible(t.db()))
            shownBefore = shownBefore || c.fieldName == u"PhotoCount";
        QVERIFY(!shownBefore);
        t->exec(u"UPDATE Captions SET Visible = true WHERE FieldName = 'PhotoCount'"_s);
        const QList<GridColumn> columns = GridColumns::visible(t.db());
        // Stays -1 if the column is not found, which the QVERIFY stops before it is used as an
        // index.
        int column = -1;
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].fieldName == u"PhotoCount")
                column = i;
        QVERIFY(column >= 0);
        QCOMPARE(columns[column].caption, u"Снимки"_s);

        MainState state;
        state.selectionMode = ModeInRepair;
        state.sortColumn = column;
        // With 2 the largest count comes first.
        state.sortDirection = 2;
        MainTableModel model;
        model.setColumns(columns);
        model.refresh(t.db(), state, {}, QDate::currentDate());
        // Loads the remaining rows, so that the loop over rowCount() sees all four orders.
        model.fetchAll();
        QList<qint64> ids;
        QStringList counts;
        for (int r = 0; r < model.rowCount(); ++r) {
            ids << model.orderId(r);
            counts << model.data(model.index(r, column), Qt::DisplayRole).toString();
        }
        // Most photos first; equal counts by order number.
        QCOMPARE(ids, (QList<qint64>{orders[2], orders[0], orders[3], orders[1]}));
        // Orders 1 and 3 tie at 0 and come out as 3, then 1, so the tie runs from the higher
        // document number (4) to the lower (2). An order with no photos shows "0", not an empty
        // cell.
        QCOMPARE(counts, (QStringList{u"3"_s, u"2"_s, u"0"_s, u"0"_s}));
        // The mask drops any vertical flag, which would spoil the comparison.
        QCOMPARE(model.data(model.index(0, column), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                 int(Qt::AlignRight));
    }
};

KORVEL_TEST_MAIN(PhotoColumnTest)
#include "PhotoColumnTest.moc"

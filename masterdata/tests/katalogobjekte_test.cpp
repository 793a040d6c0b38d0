/*
 * Checks what the catalogue objects do around storing and deleting a row: filling linked fields,
 * opening child lists, deleting children along with parents and updating dependent tables. Each
 * test prepares rows with plain SQL, builds an object from a Definition through objekt<T>(), works
 * on its Datenquelle() and reads the result back from the database with wert() or anzahl(). Where
 * an object has a child list, the helper makes the child object before the parent. Messages are
 * collected in meldungen, and dialogs are answered by a callback that TearDown removes.
 */
#include <QCoreApplication>
#include <QDialog>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/util/schoolfunctions.h"
#include "katalogtestsupport.h"
#include "masterdata/katalogobjekte.h"
#include "ui/auswahlausliste.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"

namespace {

using katalogtest::Definition;
using katalogtest::KatalogTest;

// A field entry is one text split by semicolons: the column name, its title, then plus or minus
// marks. These two entries recur in several definitions and are therefore shared.
const QString kSichtbar = QStringLiteral("Sichtbar;Sichtbar;-;+");
const QString kSortierung = QStringLiteral("Sortierung;Sortierung;-;+");

void setze(db::Dataset *q, const QString &feld, const QVariant &wert)
{
    db::Field *f = q->findField(feld);
    // The assertion leaves only this helper. A missing field is reported by name and marks the
    // test as failed, while the caller runs on. The dataset has to be in edit or insert, so
    // callers use append() or edit() first.
    ASSERT_NE(f, nullptr) << feld.toStdString();
    f->setValue(wert);
}

// Offers one helper for each kind of object that several tests need. The others are defined inside
// their own test, close to the rows they work on.
class KatalogObjekteTest : public KatalogTest
{
protected:
    void TearDown() override
    {
        // The callback set in the course test captures local variables by reference, so it must
        // not outlive that test.
        ui::setModalAnswerer({});
        // Only the course test creates DM_REST, so the other tests arrive here without one.
        if (rest::DM_REST)
            rest::FreeDM_REST();
        KatalogTest::TearDown();
    }

    // The department and its class list as the registry makes them.
    TAbteilung *abteilungen(int sja)
    {
        // The class list is created before the department, so that it exists when the department
        // looks for it. The tests check that KlassenListe() is this very object.
        Definition kl;
        kl.name = QStringLiteral("Klassen zu Abteilung ");
        kl.tabelle = QStringLiteral("EigeneSchule_Abt_Kl");
        kl.sortierFelder = {QStringLiteral("Klassen_ID;Klasse")};
        kl.required = QStringLiteral("Klassen_ID");
        objekt<TAbteilung_Klassen>(kl, QStringLiteral("AbteilungKlassenObjekt"));
        Definition d;
        d.name = QStringLiteral("Klassengruppen/Abteilungen");
        d.tabelle = QStringLiteral("EigeneSchule_Abteilungen");
        d.felder = {QStringLiteral("Bezeichnung;Bezeichnung;+;+"), kSichtbar, kSortierung};
        d.sortierFelder = {QStringLiteral("Bezeichnung;Bezeichnung")};
        d.required = QStringLiteral("Bezeichnung");
        // Restricts the list to departments of one term. The caller passes the ID that
        // eigeneSchule() returned.
        d.zusatzbedingung = QStringLiteral("Schuljahresabschnitts_ID=%1").arg(sja);
        TAbteilung *a = objekt<TAbteilung>(d, QStringLiteral("AbteilungObjekt"));
        // Opens the dataset, so the caller can append or locate at once. Rows inserted by SQL
        // should therefore exist before this helper is called.
        EXPECT_TRUE(a->Lese_Alle_Daten());
        return a;
    }
    TStundentafel *stundentafeln()
    {
        // As with the departments, the subject list comes first and the timetable that uses it
        // second.
        Definition f;
        f.name = QStringLiteral("Stundentafel-Fächer");
        f.tabelle = QStringLiteral("Stundentafel_Faecher");
        f.sortierFelder = {QStringLiteral("Sortierung;Sortierung")};
        f.required = QStringLiteral("Fach_ID");
        objekt<TStdTafel_Fach>(f, QStringLiteral("StdTafelFachObjekt"));
        Definition d;
        d.name = QStringLiteral("Stundentafeln");
        d.tabelle = QStringLiteral("Stundentafel");
        d.sortierFelder = {QStringLiteral("ASDJahrgang,Bezeichnung;Jahrgang,Bezeichnung")};
        d.required = QStringLiteral("Bezeichnung");
        TStundentafel *t = objekt<TStundentafel>(d, QStringLiteral("StundentafelObjekt"));
        // The timetable is opened through the editor's own start step and not through
        // Lese_Alle_Daten(), so the tests run on the state the editor would find.
        t->OnBeforeEdit();
        return t;
    }
    // The person groups as the registry makes them.
    TPersonengruppe *personengruppen()
    {
        // Unlike the other two parents, no child object is made here. The delete test still
        // expects the rows in Personengruppen_Personen to go with their group.
        Definition d;
        d.name = QStringLiteral("Personengruppen");
        d.tabelle = QStringLiteral("Personengruppen");
        d.sortierFelder = {QStringLiteral("Gruppenname;Name der Gruppe")};
        TPersonengruppe *g = objekt<TPersonengruppe>(d, QStringLiteral("PersonengruppenObjekt"));
        EXPECT_TRUE(g->Lese_Alle_Daten());
        return g;
    }
    bool meldungEnthaelt(const QString &text) const
    {
        // Goes through all collected messages and not only the last one, because a failed delete
        // may report more than once.
        for (const auto &m : meldungen)
            if (m.text.contains(text))
                return true;
        return false;
    }
};

// The test sets only the name of the department and the class of the link row. The term and the
// link to the department have to come from the objects.
TEST_P(KatalogObjekteTest, NewDepartmentTakesTheCurrentTermAndItsClassLinksItsID)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    TAbteilung *abt = abteilungen(sja);
    ASSERT_EQ(AbteilungObjekt(), abt);
    ASSERT_EQ(abt->KlassenListe(), AbteilungKlassenObjekt());
    db::Query *q = abt->Datenquelle();
    ASSERT_TRUE(q->append());
    setze(q, QStringLiteral("Bezeichnung"), QStringLiteral("Unterstufe"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    // The ID is given on storing, so it is looked up by the name that was just entered. All later
    // checks compare against it.
    const int id =
        wert(QStringLiteral("select ID from EigeneSchule_Abteilungen where Bezeichnung='Unterstufe'"))
            .toInt();
    EXPECT_EQ(
        wert(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule_Abteilungen where ID=?"), {id})
            .toInt(),
        sja);

    db::Query *links = abt->KlassenListe()->Datenquelle();
    // No row is located in between: posting the new department alone has to open its class list
    // and set Abt_ID to the new ID.
    ASSERT_TRUE(links->isActive());
    EXPECT_EQ(abt->KlassenListe()->Abt_ID, id);
    ASSERT_TRUE(links->append());
    setze(links, QStringLiteral("Klassen_ID"), 5);
    ASSERT_TRUE(links->post()) << links->lastError().toStdString();
    // Klassen_ID was the only field set by hand, so the department ID in this row was filled in
    // from Abt_ID.
    EXPECT_EQ(wert(QStringLiteral("select Abteilung_ID from EigeneSchule_Abt_Kl where Klassen_ID=5")).toInt(),
              id);

    // Closing the department closes its class list; the edit step of the editor does the same.
    abt->OnAfterEdit();
    EXPECT_FALSE(links->isActive());
}

// Runs three parent tables through the same three stages: the children cannot be deleted, the
// parent cannot be deleted, and both can. After each stage the row counts and the open transaction
// are checked.
TEST_P(KatalogObjekteTest, DeletingParentsTakesTheirChildRowsInOneTransaction)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    struct Fall
    {
        const char *eltern;
        const char *kinder;
        const char *verweis;
    };
    // Parent table, child table and the child's column that points to the parent. These names are
    // also put into the SQL below.
    const Fall faelle[] = {{"EigeneSchule_Abteilungen", "EigeneSchule_Abt_Kl", "Abteilung_ID"},
                           {"Stundentafel", "Stundentafel_Faecher", "Stundentafel_ID"},
                           {"Personengruppen", "Personengruppen_Personen", "Gruppe_ID"}};
    for (const Fall &f : faelle) {
        const QString eltern = QString::fromLatin1(f.eltern);
        const QString kinder = QString::fromLatin1(f.kinder);
        const QString verweis = QString::fromLatin1(f.verweis);
        // The parents differ in their columns, a department also needing its term. The inserts are
        // therefore written out per table, while the children share one statement.
        const bool istTafel = eltern == QLatin1String("Stundentafel");
        const bool istGruppe = eltern == QLatin1String("Personengruppen");
        for (int id : {1, 2}) {
            if (istTafel)
                exec(QStringLiteral("insert into Stundentafel (ID, Bezeichnung) values (?, ?)"),
                     {id, QStringLiteral("E%1").arg(id)});
            else if (istGruppe)
                exec(QStringLiteral("insert into Personengruppen (ID, Gruppenname) values (?, ?)"),
                     {id, QStringLiteral("E%1").arg(id)});
            else
                exec(QStringLiteral("insert into EigeneSchule_Abteilungen (ID, Bezeichnung, "
                                    "Schuljahresabschnitts_ID) values (?, ?, ?)"),
                     {id, QStringLiteral("E%1").arg(id), sja});
            // Each parent gets two children with IDs built from its own: 10 and 11 for parent 1,
            // 20 and 21 for parent 2. That makes 2 parents and 4 children per case.
            for (int k = 0; k < 2; ++k)
                exec(QStringLiteral("insert into %1 (ID, %2) values (?, ?)").arg(kinder, verweis),
                     {id * 10 + k, id});
        }
        // The object is made after the inserts so that its dataset already holds both parents. The
        // casts are needed because the three helpers return different types and the conditional
        // needs one common type.
        TBasisObjekt *objekt = istTafel    ? static_cast<TBasisObjekt *>(stundentafeln())
                               : istGruppe ? static_cast<TBasisObjekt *>(personengruppen())
                                           : static_cast<TBasisObjekt *>(abteilungen(sja));
        db::Query *q = objekt->Datenquelle();
        const std::string fall = f.eltern;

        // A failing delete of the children keeps everything, with the database's message.
        loeschSperre(kinder);
        // The delete lock sits on the child table, so the first of the two deletes already fails.
        // "gesperrt" has to appear in a message, which shows that the database's own text reaches
        // the user.
        ASSERT_TRUE(q->locate(QStringLiteral("ID"), 1));
        EXPECT_FALSE(q->remove()) << fall;
        loeschSperreAufheben();
        EXPECT_TRUE(meldungEnthaelt(QStringLiteral("gesperrt"))) << fall;
        EXPECT_EQ(anzahl(eltern), 2) << fall;
        EXPECT_EQ(anzahl(kinder), 4) << fall;
        // The dataset must still show both rows as well. A row gone from the list but present in
        // the table would mislead the user.
        EXPECT_EQ(q->recordCount(), 2) << fall;
        EXPECT_FALSE(conn().inTransaction()) << fall;

        // A failing delete of the row itself brings the children back.
        loeschSperre(eltern);
        ASSERT_TRUE(q->locate(QStringLiteral("ID"), 1));
        // This time the children are deleted first and only then the row itself fails. Their count
        // of 4 below can hold only if the transaction was rolled back. Pending events are run
        // before the lock is lifted so that the rollback is over by then.
        EXPECT_FALSE(q->remove()) << fall;
        // (the rollback must come before the trigger goes: MariaDB commits on every DDL)
        QCoreApplication::processEvents();
        loeschSperreAufheben();
        EXPECT_FALSE(conn().inTransaction()) << fall;
        EXPECT_EQ(anzahl(eltern), 2) << fall;
        EXPECT_EQ(anzahl(kinder), 4) << fall;

        // Otherwise both go, and only those of that row.
        ASSERT_TRUE(q->locate(QStringLiteral("ID"), 1));
        EXPECT_TRUE(q->remove()) << q->lastError().toStdString();
        EXPECT_FALSE(conn().inTransaction()) << fall;
        EXPECT_EQ(anzahl(eltern), 1) << fall;
        // Counting by parent shows which children went: none left for parent 1, still two for
        // parent 2. A total alone would not reveal the wrong ones being deleted.
        EXPECT_EQ(wert(QStringLiteral("select count(*) from %1 where %2=1").arg(kinder, verweis)).toInt(), 0)
            << fall;
        EXPECT_EQ(wert(QStringLiteral("select count(*) from %1 where %2=2").arg(kinder, verweis)).toInt(), 2)
            << fall;
    }
}

// Moves through two parents and checks that the child list is read again for each one, for
// departments and timetables alike.
TEST_P(KatalogObjekteTest, ChildListsFollowTheCurrentParent)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    for (int id : {1, 2}) {
        exec(
            QStringLiteral("insert into EigeneSchule_Abteilungen (ID, Bezeichnung, Schuljahresabschnitts_ID) "
                           "values (?, ?, ?)"),
            {id, QStringLiteral("A%1").arg(id), sja});
        exec(QStringLiteral("insert into Stundentafel (ID, Bezeichnung) values (?, ?)"),
             {id, QStringLiteral("T%1").arg(id)});
        // Parent 1 gets one child and parent 2 gets two, so the expected record count equals the
        // parent's ID.
        for (int k = 0; k < id; ++k) {
            exec(QStringLiteral(
                     "insert into EigeneSchule_Abt_Kl (ID, Abteilung_ID, Klassen_ID) values (?, ?, ?)"),
                 {id * 10 + k, id, k + 1});
            exec(QStringLiteral(
                     "insert into Stundentafel_Faecher (ID, Stundentafel_ID, Fach_ID) values (?, ?, ?)"),
                 {id * 10 + k, id, k + 1});
        }
    }
    TAbteilung *abt = abteilungen(sja);
    TStundentafel *tafel = stundentafeln();
    // Going to 2, 1 and back to 2 makes the child list shrink and grow again. A list that was read
    // once and then kept would fail at the second step.
    for (int id : {2, 1, 2}) {
        ASSERT_TRUE(abt->Datenquelle()->locate(QStringLiteral("ID"), id));
        EXPECT_EQ(abt->KlassenListe()->Datenquelle()->recordCount(), id);
        EXPECT_EQ(abt->KlassenListe()->Abt_ID, id);
        ASSERT_TRUE(tafel->Datenquelle()->locate(QStringLiteral("ID"), id));
        EXPECT_EQ(tafel->FaecherListe()->Datenquelle()->recordCount(), id);
        EXPECT_EQ(tafel->FaecherListe()->Tafel_ID, id);
    }
    // Closing the parent closes its child list.
    tafel->Datenquelle()->close();
    // A child list left open would go on showing rows of a parent that is no longer current.
    EXPECT_FALSE(tafel->FaecherListe()->Datenquelle()->isActive());
    abt->Datenquelle()->close();
    EXPECT_FALSE(abt->KlassenListe()->Datenquelle()->isActive());
}

// Each parent has one child row, so the test can tell a refusal made before anything is deleted
// from one made after the children are gone.
TEST_P(KatalogObjekteTest, ReadOnlyDepartmentsAndTimetablesRefuseDeletes)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    exec(QStringLiteral(
             "insert into EigeneSchule_Abteilungen (ID, Bezeichnung, Schuljahresabschnitts_ID) values "
             "(1, 'Unterstufe', ?)"),
         {sja});
    exec(QStringLiteral("insert into EigeneSchule_Abt_Kl (ID, Abteilung_ID, Klassen_ID) values (1, 1, 5)"));
    exec(QStringLiteral("insert into Stundentafel (ID, Bezeichnung) values (1, 'Klasse 5')"));
    exec(QStringLiteral("insert into Stundentafel_Faecher (ID, Stundentafel_ID, Fach_ID) values (1, 1, 7)"));
    for (TBasisObjekt *o :
         {static_cast<TBasisObjekt *>(abteilungen(sja)), static_cast<TBasisObjekt *>(stundentafeln())}) {
        // The dataset is already open when the switch is set, so the flag has to be respected at
        // the time of the delete and not only on opening.
        o->setNURLesen(true);
        // Emptied for each object, so that the count of one belongs to this delete alone.
        meldungen.clear();
        EXPECT_FALSE(o->Datenquelle()->remove()) << o->Name.toStdString();
        ASSERT_EQ(meldungen.size(), 1u);
        EXPECT_EQ(meldungen[0].text, QStringLiteral("Datensatz kann nicht gelöscht werden"));
    }
    // All four tables keep their row: the refusal comes before the children are touched.
    EXPECT_EQ(anzahl(QStringLiteral("EigeneSchule_Abteilungen")), 1);
    EXPECT_EQ(anzahl(QStringLiteral("EigeneSchule_Abt_Kl")), 1);
    EXPECT_EQ(anzahl(QStringLiteral("Stundentafel")), 1);
    EXPECT_EQ(anzahl(QStringLiteral("Stundentafel_Faecher")), 1);
}

// Covers three automatic values: the statistics code taken from the grade level, the name cut to
// its length, and the timetable ID in a new subject row.
TEST_P(KatalogObjekteTest, TimetableTakesGradeLevelAndItsSubjectsTheirTimetable)
{
    eigeneSchule(QStringLiteral("GY"));
    // The only known grade level is ID 1 with the code 05. The number 9 used further down is
    // deliberately not in the table.
    jahrgaenge({{1, QStringLiteral("05")}});
    TStundentafel *tafel = stundentafeln();
    ASSERT_EQ(tafel->FaecherListe(), StdTafelFachObjekt());
    db::Query *q = tafel->Datenquelle();
    // The name has 60 characters and is stored with its first 50. Posting succeeds all the same; a
    // name that is too long is shortened and not refused.
    const QString lang = QString(60, QLatin1Char('x'));
    ASSERT_TRUE(q->append());
    setze(q, QStringLiteral("Bezeichnung"), lang);
    setze(q, QStringLiteral("Jahrgang_ID"), 1);
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    // Only Jahrgang_ID was set, so 05 was looked up from the grade level on storing.
    EXPECT_EQ(wert(QStringLiteral("select ASDJahrgang from Stundentafel where Jahrgang_ID=1")).toString(),
              QStringLiteral("05"));
    EXPECT_EQ(wert(QStringLiteral("select Bezeichnung from Stundentafel where Jahrgang_ID=1")).toString(),
              lang.left(50));
    // An unknown grade level leaves a typed statistics grade level alone.
    ASSERT_TRUE(q->append());
    setze(q, QStringLiteral("Bezeichnung"), QStringLiteral("Sonder"));
    // No code can be found for level 9, so nothing may overwrite the typed 06. Emptying the field
    // in this case would lose the user's entry.
    setze(q, QStringLiteral("Jahrgang_ID"), 9);
    setze(q, QStringLiteral("ASDJahrgang"), QStringLiteral("06"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    EXPECT_EQ(wert(QStringLiteral("select ASDJahrgang from Stundentafel where Jahrgang_ID=9")).toString(),
              QStringLiteral("06"));

    const int id = wert(QStringLiteral("select ID from Stundentafel where Jahrgang_ID=1")).toInt();
    // The second timetable was stored last, so the first is made current again. That also moves
    // the subject list to it, which Tafel_ID confirms.
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), id));
    db::Query *faecher = tafel->FaecherListe()->Datenquelle();
    ASSERT_TRUE(faecher->isActive());
    EXPECT_EQ(tafel->FaecherListe()->Tafel_ID, id);
    ASSERT_TRUE(faecher->append());
    setze(faecher, QStringLiteral("Fach_ID"), 7);
    ASSERT_TRUE(faecher->post()) << faecher->lastError().toStdString();
    // The new subject row was given only its Fach_ID; the timetable ID came from Tafel_ID.
    EXPECT_EQ(
        wert(QStringLiteral("select Stundentafel_ID from Stundentafel_Faecher where Fach_ID=7")).toInt(), id);
}

// Here append() does not start an empty row. It opens a choice list over the state catalogue and
// stores one row for each marked entry.
TEST_P(KatalogObjekteTest, CourseKindsArePickedFromTheStateCatalogue)
{
    rest::CreateDM_REST();
    db::MemTable *katalog = rest::DM_REST->mtblASDZulKursarten;
    // The catalogue table is given its fields by hand, so it is closed and cleared before they are
    // added.
    katalog->close();
    katalog->clearFields();
    katalog->addField(QStringLiteral("nummer"), db::FieldType::String, 5);
    katalog->addField(QStringLiteral("schluessel"), db::FieldType::String, 10);
    katalog->addField(QStringLiteral("text"), db::FieldType::String, 100);
    // The row order counts, because the callback below marks entries by index: 0 is GKM, 1 is LK1
    // and 2 is PUK.
    ASSERT_TRUE(katalog->loadRows(
        {{QStringLiteral("1"), QStringLiteral("GKM"), QStringLiteral("Grundkurs mündlich")},
         {QStringLiteral("2"), QStringLiteral("LK1"), QStringLiteral("Leistungskurs 1")},
         {QStringLiteral("3"), QStringLiteral("PUK"), QStringLiteral("Pflichtunterricht")}}));
    Definition d;
    d.name = QStringLiteral("Schülerbezogene Kursarten");
    d.tabelle = QStringLiteral("EigeneSchule_Kursart");
    d.felder = {QStringLiteral("Kursart;Kürzel;+;+;-"), QStringLiteral("KursartNum;Kursart;-;+;-"),
                QStringLiteral("Bezeichnung;Bezeichnung;+;+;-"), kSichtbar, kSortierung};
    d.sortierFelder = {QStringLiteral("Kursart;Statistik-Kürzel"), QStringLiteral("Bezeichnung;Bezeichnung")};
    TKursart *kursart = objekt<TKursart>(d, QStringLiteral("KursartObjekt"));
    ASSERT_TRUE(kursart->Lese_Alle_Daten());
    db::Query *q = kursart->Datenquelle();

    QString titel;
    // The user marks the third, then the first entry.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        // A dialog of another type gives a null pointer and is rejected, so an unexpected one
        // cannot block the test.
        auto *dlg = qobject_cast<TFrm_AuswahlAusListe *>(r.dialog);
        if (!dlg)
            return QDialog::Rejected;
        titel = dlg->windowTitle();
        // Called before the selection because the grid's rows are addressed by index right
        // afterwards.
        dlg->Prepare();
        QItemSelectionModel *sel = dlg->Grid->selectionModel();
        // Entry 2 is marked before entry 0, against the order in the list. The rows are later
        // expected in this order, so the order of marking is kept.
        sel->select(dlg->Grid->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->select(dlg->Grid->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // done() sets the dialog's result, and the callback returns an empty value after it. The
        // other answers return the result code themselves.
        dlg->done(QDialog::Accepted);
        return QVariant();
    });
    // append() returns false although two rows were added. The object stores them itself and stops
    // the dataset's own insert, which would leave an empty row in the grid.
    EXPECT_FALSE(q->append());
    EXPECT_EQ(titel, QStringLiteral("Kursarten auswählen"));
    EXPECT_EQ(q->state(), db::DatasetState::Browse);
    EXPECT_EQ(q->recordCount(), 2);
    // The insert mark has to be reset although no insert followed. A mark left set would make the
    // next edit look like a new row.
    EXPECT_FALSE(kursart->FInserting);
    db::ResultSet rs;
    // Sorting by ID shows the order of storing, PUK first and then GKM.
    ASSERT_TRUE(conn().select(QStringLiteral("select Kursart, InternBez, Bezeichnung, KursartAllg from "
                                             "EigeneSchule_Kursart order by ID"),
                              rs));
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.rows[0][0].toString(), QStringLiteral("PUK"));
    EXPECT_EQ(rs.rows[0][1].toString(), QStringLiteral("PUK"));
    EXPECT_EQ(rs.rows[0][2].toString(), QStringLiteral("Pflichtunterricht"));
    // The internal name repeats the code, and KursartAllg is derived from it. The expected value
    // comes from the same function instead of a fixed text.
    EXPECT_EQ(rs.rows[0][3].toString(), LKGKVonKursart(QStringLiteral("PUK")));
    EXPECT_EQ(rs.rows[1][0].toString(), QStringLiteral("GKM"));

    // The editor's steps: all rows while it is open, the visible ones afterwards.
    exec(QStringLiteral("update EigeneSchule_Kursart set Sichtbar='-' where Kursart='GKM'"));
    // GKM is hidden by SQL, so the table holds one visible and one hidden row. Opening the editor
    // shows both, closing it leaves only PUK.
    kursart->OnBeforeEdit();
    EXPECT_EQ(q->recordCount(), 2);
    // Set before OnAfterEdit() because that step evaluates it. Afterwards SortierArt() has to be
    // 2.
    kursart->ErzwingeSortierung = true;
    kursart->OnAfterEdit();
    EXPECT_EQ(kursart->SortierArt(), 2);
    EXPECT_EQ(q->recordCount(), 1);

    // Cancelled: nothing is added and no empty row shows.
    ui::setModalAnswerer([](const ui::ModalRequest &) -> QVariant { return QDialog::Rejected; });
    // Also false here, so the return value does not tell a cancelled choice from a successful one.
    // The unchanged count of 2 makes the difference.
    EXPECT_FALSE(q->append());
    EXPECT_EQ(q->state(), db::DatasetState::Browse);
    EXPECT_EQ(anzahl(QStringLiteral("EigeneSchule_Kursart")), 2);
}

// Students carry their own copy of the Land value. When it changes at the place, the copies of the
// students living there have to follow, and only those.
TEST_P(KatalogObjekteTest, ChangedLandOfAPlaceReachesItsStudents)
{
    exec(QStringLiteral(
        "insert into K_Ort (ID, PLZ, Bezeichnung, Land, Sichtbar) values (1, '50667', 'Köln', 'NW', '+')"));
    exec(QStringLiteral(
        "insert into K_Ort (ID, PLZ, Bezeichnung, Land, Sichtbar) values (2, '10115', 'Berlin', 'BE', '+')"));
    // Students 1 and 2 live in place 1, student 3 in place 2. The third is the control that must
    // stay unchanged.
    exec(QStringLiteral("insert into Schueler (ID, Ort_ID, Land) values (1, 1, 'NW')"));
    exec(QStringLiteral("insert into Schueler (ID, Ort_ID, Land) values (2, 1, 'NW')"));
    exec(QStringLiteral("insert into Schueler (ID, Ort_ID, Land) values (3, 2, 'BE')"));
    Definition d;
    d.name = QStringLiteral("Orte");
    d.tabelle = QStringLiteral("K_Ort");
    d.felder = {QStringLiteral("PLZ;PLZ;+;+"),
                QStringLiteral("Bezeichnung;Ortsname;+;+"),
                QStringLiteral("Kreis;Kreis;-;+"),
                QStringLiteral("Land;Land;-;+"),
                kSichtbar,
                kSortierung};
    d.sortierFelder = {QStringLiteral("PLZ;PLZ"), QStringLiteral("Bezeichnung;Ortsname")};
    d.required = QStringLiteral("PLZ;Bezeichnung");
    d.idFeld = QStringLiteral("PLZ");
    TOrt *ort = objekt<TOrt>(d, QStringLiteral("OrtObjekt"));
    ASSERT_TRUE(ort->Lese_Sichtbare_Daten());
    db::Query *q = ort->Datenquelle();

    struct Fall
    {
        QString feld;
        QString neu;
        QString landDerSchueler;
    };
    // A quote in the value is data, not SQL.
    for (const Fall &f :
         {Fall{QStringLiteral("Bezeichnung"), QStringLiteral("Köln am Rhein"), QStringLiteral("NW")},
          Fall{QStringLiteral("Land"), QStringLiteral("R'"), QStringLiteral("R'")},
          Fall{QStringLiteral("Land"), QStringLiteral("RP"), QStringLiteral("RP")}}) {
        // The row is located anew in each round, because posting a changed name or Land may leave
        // the dataset on another position.
        ASSERT_TRUE(q->locate(QStringLiteral("ID"), 1));
        ASSERT_TRUE(q->edit());
        setze(q, f.feld, f.neu);
        ASSERT_TRUE(q->post()) << q->lastError().toStdString();
        // Both students of place 1 must have the value, hence 2. The value is bound here as well,
        // since R' could not be written into the text unchanged.
        EXPECT_EQ(wert(QStringLiteral("select count(*) from Schueler where Ort_ID=1 and Land=?"),
                       {f.landDerSchueler})
                      .toInt(),
                  2)
            << f.neu.toStdString();
        EXPECT_EQ(wert(QStringLiteral("select Land from Schueler where ID=3")).toString(),
                  QStringLiteral("BE"));
    }
}

// Row 1 has no export name and row 2 has one that differs from its statistics code, so filling a
// gap can be told from overwriting.
TEST_P(KatalogObjekteTest, ReligionsGetTheirExportNameAfterEditing)
{
    exec(QStringLiteral(
        "insert into K_Religion (ID, Bezeichnung, StatistikKrz, ExportBez) values (1, 'evangelisch', "
        "'ER', NULL)"));
    exec(QStringLiteral(
        "insert into K_Religion (ID, Bezeichnung, StatistikKrz, ExportBez) values (2, 'katholisch', "
        "'KR', 'KATH')"));
    Definition d;
    d.name = QStringLiteral("Konfessionen");
    d.tabelle = QStringLiteral("K_Religion");
    d.felder = {QStringLiteral("Bezeichnung;Konfession;+;+"),
                QStringLiteral("StatistikKrz;ASD-Bezeichnung;+;+"),
                QStringLiteral("ZeugnisBezeichnung;Zeugnis-Bezeichnung;-;+"), kSichtbar, kSortierung};
    d.sortierFelder = {QStringLiteral("Bezeichnung;Konfession")};
    d.required = QStringLiteral("Bezeichnung");
    d.idFeld = QStringLiteral("StatistikKrz");
    TReligion *religion = objekt<TReligion>(d, QStringLiteral("KonfessionObjekt"));
    ASSERT_TRUE(religion->Lese_Sichtbare_Daten());
    // No row is edited beforehand. The closing step works on the whole table and fills each gap
    // from StatistikKrz.
    religion->OnAfterEdit();
    EXPECT_EQ(wert(QStringLiteral("select ExportBez from K_Religion where ID=1")).toString(),
              QStringLiteral("ER"));
    // Stays KATH and does not become KR: a name that exists is kept.
    EXPECT_EQ(wert(QStringLiteral("select ExportBez from K_Religion where ID=2")).toString(),
              QStringLiteral("KATH"));
}

// Three guardian rows cover the three outcomes: an empty order that is filled, an empty one that
// stays empty, and a given one that is kept.
TEST_P(KatalogObjekteTest, GuardianKindsPassTheirOrderToGuardiansWithoutOne)
{
    exec(QStringLiteral("insert into K_ErzieherArt (ID, Bezeichnung, Sortierung) values (1, 'Mutter', 10)"));
    exec(QStringLiteral(
        "insert into K_ErzieherArt (ID, Bezeichnung, Sortierung) values (2, 'Sonstige', 32000)"));
    exec(QStringLiteral(
        "insert into SchuelerErzAdr (ID, Schueler_ID, ErzieherArt_ID, Sortierung) values (1, 1, 1, NULL)"));
    exec(QStringLiteral(
        "insert into SchuelerErzAdr (ID, Schueler_ID, ErzieherArt_ID, Sortierung) values (2, 1, 2, NULL)"));
    exec(QStringLiteral(
        "insert into SchuelerErzAdr (ID, Schueler_ID, ErzieherArt_ID, Sortierung) values (3, 2, 1, 5)"));
    Definition d;
    d.name = QStringLiteral("Erzieherarten");
    d.tabelle = QStringLiteral("K_ErzieherArt");
    d.felder = {QStringLiteral("Bezeichnung;Erzieherart;+;+"), kSichtbar, kSortierung};
    d.sortierFelder = {QStringLiteral("Bezeichnung;Erzieherart")};
    d.required = QStringLiteral("Bezeichnung");
    TErzieherArt *art = objekt<TErzieherArt>(d, QStringLiteral("ErzieherartObjekt"));
    // In a read-only catalogue the closing step must not write to the guardians either, so the
    // first check finds the value still NULL.
    art->setNURLesen(true);
    art->OnAfterEdit();
    EXPECT_TRUE(wert(QStringLiteral("select Sortierung from SchuelerErzAdr where ID=1")).isNull());
    art->setNURLesen(false);
    // Row 1 takes the 10 of its kind. Row 2 stays NULL because its kind has 32000, which is not
    // passed on. Row 3 keeps its 5 although its kind has 10.
    art->OnAfterEdit();
    EXPECT_EQ(wert(QStringLiteral("select Sortierung from SchuelerErzAdr where ID=1")).toInt(), 10);
    EXPECT_TRUE(wert(QStringLiteral("select Sortierung from SchuelerErzAdr where ID=2")).isNull());
    EXPECT_EQ(wert(QStringLiteral("select Sortierung from SchuelerErzAdr where ID=3")).toInt(), 5);
}

// Subject and grade level are set separately, and each change reads the phrases again with both
// values. The test follows the row count through a chain of such changes.
TEST_P(KatalogObjekteTest, PhrasesBySubjectAndGradeLevel)
{
    // Subject 7 has one phrase for 05 and one for 06, subject 8 only one for 05. A count of 1 or 0
    // thus shows whether both conditions apply.
    const QList<QVariantList> zeilen{{1, 7, QStringLiteral("05"), QStringLiteral("liest sicher")},
                                     {2, 7, QStringLiteral("06"), QStringLiteral("schreibt sicher")},
                                     {3, 8, QStringLiteral("05"), QStringLiteral("rechnet sicher")}};
    for (const QVariantList &z : zeilen)
        exec(QStringLiteral(
                 "insert into K_Ankreuzfloskeln (ID, Fach_ID, Jahrgang, FloskelText, Abschnitt, Sichtbar) "
                 "values (?, ?, ?, ?, 1, '+')"),
             z);
    Definition d;
    d.name = QStringLiteral("Ankreuzfloskeln");
    d.tabelle = QStringLiteral("K_Ankreuzfloskeln");
    d.felder = {QStringLiteral("Abschnitt;Halbjahr;+;+"),
                QStringLiteral("FloskelText;Floskeltext;+;+"),
                QStringLiteral("Fach_ID;Fach_ID;-;-"),
                QStringLiteral("Jahrgang;Jahrgang;+;-"),
                QStringLiteral("FachSortierung;Fachsortierung;-;-"),
                QStringLiteral("Sichtbar;Sichtbar;-;-"),
                kSortierung};
    d.sortierFelder = {QStringLiteral("Abschnitt;Abschnitt;+;+"),
                       QStringLiteral("FloskelText;Floskeltext;+;+"),
                       QStringLiteral("Jahrgang;Jahrgang;+;+")};
    d.required = QStringLiteral("FloskelText;Abschnitt;Jahrgang");
    TAnkreuzFloskeln *floskeln = objekt<TAnkreuzFloskeln>(d, QStringLiteral("AnkreuzfloskelnObjekt"));
    ASSERT_TRUE(floskeln->Lese_Alle_Daten());
    db::Query *q = floskeln->Datenquelle();

    // One step changes the subject, the grade level or both. -1 and a null pointer mean that the
    // value is left as the step before set it.
    struct Schritt
    {
        int fach; // -1: unchanged
        const char *jahrgang;
        int zeilen;
    };
    // The steps share one object and their order matters. The 05 set in the second step has no
    // effect until subject 7 follows in the third, which then finds one row.
    const Schritt schritte[] = {
        {0, nullptr, 3},         // no subject: the rows read before stay
        {-1, "05", 3},           // still no subject
        {7, nullptr, 1},         // subject 7, grade level 05
        {-1, "06", 1},           // subject 7, grade level 06
        {8, nullptr, 0},         // subject 8 has no 06
        {-1, "0' or '1'='1", 0}, // the text is bound
        {-1, "05", 1},
    };
    for (const Schritt &s : schritte) {
        // Compares with 0 or more because 0 is a real input here: it sets no subject. Only -1
        // skips the call.
        if (s.fach >= 0)
            floskeln->setFach_ID(s.fach);
        if (s.jahrgang)
            floskeln->setJahrgang(QString::fromLatin1(s.jahrgang));
        // A step that finds nothing must still leave an open dataset with 0 rows, not a closed
        // one.
        ASSERT_TRUE(q->isActive()) << q->lastError().toStdString();
        EXPECT_EQ(q->recordCount(), s.zeilen) << s.fach << " " << (s.jahrgang ? s.jahrgang : "");
    }
    // After the last step subject 8 and level 05 apply, so the row has to be phrase 3. This checks
    // the content where the loop only counts.
    EXPECT_EQ(q->findField(QStringLiteral("FloskelText"))->asString(), QStringLiteral("rechnet sicher"));
}

// The notice only informs: the new row is started all the same and can be stored as usual.
TEST_P(KatalogObjekteTest, RemarkKindsShowTheDataProtectionNoticeBeforeANewRow)
{
    Definition d;
    d.name = QStringLiteral("Vermerkarten");
    d.tabelle = QStringLiteral("K_Vermerkart");
    d.felder = {QStringLiteral("Bezeichnung;Vermerkart;+;+"), kSichtbar, kSortierung};
    d.sortierFelder = {QStringLiteral("Bezeichnung;Vermerkart")};
    d.required = QStringLiteral("Bezeichnung");
    TVermerkArt *art = objekt<TVermerkArt>(d, QStringLiteral("VermerkartObjekt"));
    // Set before the data is read, since the object is used with this field from then on.
    art->SperrFeld = QStringLiteral("Bezeichnung");
    ASSERT_TRUE(art->Lese_Alle_Daten());
    db::Query *q = art->Datenquelle();
    ASSERT_TRUE(q->append());
    // Exactly one message after append(), and none of the earlier steps may have added another.
    EXPECT_EQ(meldungen.size(), 1u);
    setze(q, QStringLiteral("Bezeichnung"), QStringLiteral("Beratung"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    EXPECT_EQ(anzahl(QStringLiteral("K_Vermerkart")), 1);
}

KATALOG_BACKENDS(KatalogObjekteTest);

} // namespace

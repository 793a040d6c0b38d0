// Subjects, grade levels, classes and teachers of a demo school (Gymnasium and Berufskolleg)
// exported and imported into a copy of the school whose rows of these kinds were removed; the
// target on a SQLite file or the MariaDB test server. A second import of the same folder leaves
// one row per teacher term, special time and qualification.

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "exchange/app/exportprogramm.h"
#include "exchange/tessilexport.h"
#include "exchange/tessilimport.h"
#include "exchange/tests/importkataloge.h"
#include "server/demo/schoolforms.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace tessilimport_schulrundreise_test {

// One combination of target database and school form.
struct Fall
{
    bool mariaDb;
    ovrak::demo::SchoolForm form;
    // Goes to the export and the import as the school form and also into the test's name, so it
    // has to agree with form and may hold only letters, digits and underscores.
    const char *kuerzel;
};

// Source and target are written with the same options, which is why a term id read from the source
// also holds for the target.
ovrak::DemoOptions demoOptionen(ovrak::demo::SchoolForm form)
{
    ovrak::DemoOptions o;
    o.students = 40;
    o.schoolForm = form;
    o.schoolYear = 2024;
    o.section = 1;
    return o;
}

// The compared rows of the kinds, each by its natural key.
QStringList stand(db::Connection &c, int akt)
{
    // Each select begins with a fixed word for the kind, followed by the short name. erwartung()
    // finds rows by these two and changes columns by position, so a column added or moved here
    // shifts the numbers there. Subjects with an id of 0 or below are left out, as they are when
    // the target is emptied.
    const QStringList abfragen = {
        QStringLiteral(
            "select 'Fach', FachKrz, StatistikKrz, Bezeichnung, Zeugnisbez, UeZeugnisbez, Unterichtssprache, "
            "Sortierung, SortierungS2, Gewichtung from EigeneSchule_Faecher where ID>0"),
        QStringLiteral("select 'Jahrgang', InternKrz, ASDJahrgang, SGL from EigeneSchule_Jahrgaenge"),
        QStringLiteral(
            "select 'Klasse', K.Klasse, K.ASDKlasse, K.Bezeichnung, J.InternKrz, K.FKlasse, K.OrgFormKrz, "
            "K.Klassenart, K.ASDSchulformNr, F.Kennung from Klassen K left join EigeneSchule_Jahrgaenge J on "
            "J.ID=K.Jahrgang_ID left join EigeneSchule_Fachklassen F on F.ID=K.Fachklasse_ID where "
            "K.Schuljahresabschnitts_ID=:A"),
        QStringLiteral(
            "select 'Lehrer', L.Kuerzel, L.LIDKrz, L.Anrede, L.Titel, L.Nachname, L.Vorname, L.Geschlecht, "
            "date(L.Geburtsdatum), L.StaatKrz, O.PLZ, O.Bezeichnung, L.Strassenname, L.HausNr, L.Tel, "
            "L.Handy, L.Email, L.Statistik, L.EMailDienstlich from K_Lehrer L left join K_Ort O on "
            "O.ID=L.Ort_ID"),
        QStringLiteral(
            "select 'Abschnitt', L.Kuerzel, A.Rechtsverhaeltnis, A.Beschaeftigungsart, A.Einsatzstatus, "
            "A.PflichtstdSoll, A.StammschulNr from LehrerAbschnittsdaten A join K_Lehrer L on "
            "L.ID=A.Lehrer_ID where A.Schuljahresabschnitts_ID=:A"),
        QStringLiteral(
            "select 'Mehrleistung', L.Kuerzel, M.MehrleistungsgrundKrz, M.MehrleistungStd from "
            "LehrerMehrleistung M join LehrerAbschnittsdaten A on A.ID=M.Abschnitt_ID join K_Lehrer L on "
            "L.ID=A.Lehrer_ID where A.Schuljahresabschnitts_ID=:A"),
        QStringLiteral(
            "select 'Entlastung', L.Kuerzel, M.EntlastungsgrundKrz, M.EntlastungStd from "
            "LehrerEntlastung M join LehrerAbschnittsdaten A on A.ID=M.Abschnitt_ID join K_Lehrer L on "
            "L.ID=A.Lehrer_ID where A.Schuljahresabschnitts_ID=:A"),
        QStringLiteral(
            "select 'Anrechnung', L.Kuerzel, M.AnrechnungsgrundKrz, M.AnrechnungStd from "
            "LehrerAnrechnung M join LehrerAbschnittsdaten A on A.ID=M.Abschnitt_ID join K_Lehrer L on "
            "L.ID=A.Lehrer_ID where A.Schuljahresabschnitts_ID=:A"),
        QStringLiteral("select distinct 'Lehramt', L.Kuerzel, Q.LehramtKrz, Q.LehramtAnerkennungKrz from "
                       "LehrerLehramt Q join K_Lehrer L on L.ID=Q.Lehrer_ID"),
        QStringLiteral("select distinct 'Fachrichtung', L.Kuerzel, Q.FachrKrz, Q.FachrAnerkennungKrz from "
                       "LehrerLehramtFachr Q join K_Lehrer L on L.ID=Q.Lehrer_ID"),
        QStringLiteral("select distinct 'Lehrbef', L.Kuerzel, Q.LehrbefKrz, Q.LehrbefAnerkennungKrz from "
                       "LehrerLehramtLehrbef Q join K_Lehrer L on L.ID=Q.Lehrer_ID"),
        QStringLiteral(
            "select 'Plattform', L.Kuerzel, P.Bezeichnung, C.Benutzername, C.Initialkennwort from "
            "LehrerLernplattform LP join K_Lehrer L on L.ID=LP.LehrerID join Lernplattformen P on "
            "P.ID=LP.LernplattformID left join CredentialsLernplattformen C on C.ID=LP.CredentialID"),
    };
    QStringList zeilen;
    for (QString sql : abfragen) {
        // The term's number is put into the text itself; queries without the placeholder pass
        // through unchanged.
        sql.replace(QStringLiteral(":A"), QString::number(akt));
        db::ResultSet rs;
        EXPECT_TRUE(c.select(sql, rs)) << c.lastErrorText().toStdString() << sql.toStdString();
        for (const auto &r : rs.rows) {
            QStringList w;
            // Null and empty text both become the same marker, so a source row with an empty text
            // still equals the null the import leaves.
            for (const QVariant &v : r) {
                // The import writes no empty texts.
                QString t = v.isNull() || v.toString().isEmpty() ? QStringLiteral("-null-") : v.toString();
                // Dates and numbers as either database reads them.
                t.remove(QStringLiteral(" 00:00:00"));
                // A whole number stored as floating point is written without decimals, so 25.0
                // gives "25" like an integer column, while 25.5 stays "25.5".
                if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
                    t = QString::number(v.toDouble());
                w << t;
            }
            zeilen << w.join(QLatin1Char('|'));
        }
    }
    // Sorted over all kinds together, since neither database promises an order; erwartung() sorts
    // its result in the same way.
    zeilen.sort();
    return zeilen;
}

// The source's rows as the files and the import's rules bring them over, each rule by name.
// `ziel` gives the values the import chooses itself (line numbers).
QStringList erwartung(const QStringList &quelle, const QStringList &ziel, rest::TDM_REST &dm)
{
    // The target's rows by kind and short name. Of several rows with the same key the last one
    // stays, which does no harm because only subjects are looked up here.
    QMap<QString, QStringList> ist;
    for (const QString &z : ziel) {
        const QStringList w = z.split(u'|');
        ist.insert(w.at(0) + u'|' + w.at(1), w);
    }
    // Walks the catalogue from its first row and compares exactly, including upper and lower case.
    // An empty table ends the loop at once and gives false. The search moves the table's current
    // row.
    auto imKatalog = [](db::Dataset *t, const QString &krz, const QString &feld = QStringLiteral("kuerzel")) {
        for (bool ok = t->first(); ok && !t->eof(); ok = t->next())
            if (t->fieldByName(feld)->asString() == krz)
                return true;
        return false;
    };
    const QString leer = QStringLiteral("-null-");
    // lehrer and mitAbschnitt are filled during the pass over the rows and compared only after it,
    // because a teacher's term row and the teacher's own row come at different places in the
    // sorted list.
    QStringList soll, lehrer, mitAbschnitt;
    for (const QString &z : quelle) {
        // Relies on no compared value containing the separator; otherwise the positions used below
        // would shift.
        QStringList w = z.split(u'|');
        // Empty if the target lacks the row. The size check for the sort orders then leaves the
        // marker in place, and the missing row shows up in the comparison.
        const QStringList i = ist.value(w.at(0) + u'|' + w.at(1));
        if (w.at(0) == u"Fach") {
            // Empty certificate designations take the designation, the language "D", the weight
            // 1, the sort orders the line number.
            for (int k : {4, 5})
                if (w[k] == leer)
                    w[k] = w[3];
            // Position 6 is the teaching language and 9 the weight. Both defaults apply only to
            // empty columns; a value the school has set must come back unchanged.
            if (w[6] == leer)
                w[6] = QStringLiteral("D");
            if (w[9] == leer)
                w[9] = QStringLiteral("1");
            // Only where the source has no sort order is the target's own number taken over, so
            // that number is not checked in the first comparison. A sort order the source does
            // hold must return as it was.
            for (int k : {7, 8})
                if (w[k] == leer && i.size() > k)
                    w[k] = i[k];
            // A statistics key the school form does not admit is left out, with a note.
            if (w[2] != leer && !imKatalog(dm.mtblASDZulFaecher, w[2], QStringLiteral("schluessel")))
                w[2] = leer;
        } else if (w.at(0) == u"Lehrer") {
            lehrer << w.at(1);
            // "Herr"/"Frau" from the gender, "000" for an empty state; no street (the file's street
            // is empty without a house number), no landline.
            if (w[3] == leer && (w[7] == u"3" || w[7] == u"4"))
                w[3] = w[7] == u"3" ? QStringLiteral("Herr") : QStringLiteral("Frau");
            // Position 9 is the teacher's state.
            if (w[9] == leer)
                w[9] = QStringLiteral("000");
            // One missing part is enough: a street without a number is expected as no street and
            // no number, and the phone at position 14 is emptied along with them. With both parts
            // present all three are expected back.
            if (w[12] == leer || w[13] == leer)
                w[12] = w[13] = w[14] = leer;
        } else if (w.at(0) == u"Abschnitt") {
            mitAbschnitt << w.at(1);
            // The deployed teacher's home school is in neither the school's nor the state's list.
            if (w[6] == u"187253")
                w[6] = leer;
        } else if (w.at(0) == u"Lehramt" && !imKatalog(dm.mtblLehrerLehramt, w.at(2))) {
            // The whole row is dropped from the expectation, not just its key. Subject directions
            // and teaching qualifications have no such filter and must all come back.
            continue; // a teaching post the state's catalogue does not know
        }
        // Kinds without a rule above, such as grade levels, classes and platforms, arrive here
        // unchanged and must return exactly as the source holds them.
        soll << w.join(u'|');
    }
    // Every teacher of the file gets a row for the current term.
    for (const QString &k : lehrer)
        if (!mitAbschnitt.contains(k))
            soll << QStringLiteral("Abschnitt|%1|-null-|-null-|-null-|-null-|-null-").arg(k);
    // The added term rows were appended at the end, so the list needs its order back before it can
    // be compared with stand().
    soll.sort();
    return soll;
}

// Counts all rows of a table without any filter. The table name becomes part of the statement, so
// it has to be one of the fixed names in this test.
int anzahl(db::Connection &c, const char *tabelle)
{
    return c.scalar(QStringLiteral("select count(*) from ") + QString::fromLatin1(tabelle)).toInt();
}

class SchulRundreise : public testing::TestWithParam<Fall>
{
protected:
    // A member of the fixture, so it lives longer than the connection to it, which is a local of
    // the test body.
    std::unique_ptr<test::MariaDbTestSchema> maria;
};

// The way through the test: write two equal schools, export one, empty the other, import, compare,
// import again, and for SQLite import a third time through the command line. All comparisons use
// the same expected list, so each later import must leave the state of the first.
TEST_P(SchulRundreise, CataloguesAndTeachersComeBack)
{
    const Fall fall = GetParam();
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    const ovrak::DemoOptions o = demoOptionen(fall.form);
    db::Connection quelle, ziel;
    QString fehler;
    ASSERT_TRUE(test::createSqliteSchool(quelle, d.filePath(QStringLiteral("quelle.sqlite")), &fehler))
        << fehler.toStdString();
    ASSERT_TRUE(::test::writeDemoSchool(quelle, o, ::test::demoAccounts(), &fehler)) << fehler.toStdString();
    if (fall.mariaDb) {
        maria = std::make_unique<test::MariaDbTestSchema>();
        if (!maria->available())
            GTEST_SKIP() << "no MariaDB test server";
        ASSERT_TRUE(maria->createSchool(ziel)) << maria->error().toStdString();
    } else {
        ASSERT_TRUE(test::createSqliteSchool(ziel, d.filePath(QStringLiteral("ziel.sqlite")), &fehler))
            << fehler.toStdString();
    }
    // The target first gets the complete demo school and loses the tested rows later. That way the
    // catalogues, places and platforms the import refers to are already there.
    ASSERT_TRUE(::test::writeDemoSchool(ziel, o, ::test::demoAccounts(), &fehler)) << fehler.toStdString();
    // Read from the source but also used for the target, as the import's term and in stand(). This
    // holds because both schools were written from the same options.
    const int akt =
        quelle.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
    const QString schulform = fall.kuerzel;

    TTessilExport ex(&quelle);
    ex.Datenarten = {ieFaecher, ieJahrgaenge, ieLehrer, ieLehrerLernplattformen, ieKlassen};
    ex.SQLAbfrage = {QStringLiteral("select Schueler.* from Schueler where Schueler.Status=:St"),
                     {{"St", 2}}};
    ex.SchuelerAbfrage = ex.SQLAbfrage;
    // Both ends of the range are the current term, the only one that stand() compares for classes
    // and the teachers' term data.
    ex.AbschnittIDvon = ex.AbschnittIDbis = akt;
    ex.Schulform = schulform;
    const QString ordner = d.filePath(QStringLiteral("aus"));
    ASSERT_TRUE(QDir().mkpath(ordner));
    ASSERT_TRUE(ex.DatenExportieren(ordner)) << ex.Fehler().toStdString();

    // The platforms' assignments by short name: the import makes none.
    db::ResultSet zuordnungen;
    // Kept by short name and platform name, not by id, because the teachers are deleted and
    // created anew and their ids need not be the same afterwards.
    ASSERT_TRUE(quelle.select(
        QStringLiteral("select L.Kuerzel, P.Bezeichnung from LehrerLernplattform LP join K_Lehrer "
                       "L on L.ID=LP.LehrerID join Lernplattformen P on P.ID=LP.LernplattformID"),
        zuordnungen));
    // Rows that refer to others go first: qualifications and term data before the teachers,
    // classes before the grade levels. In the opposite order a foreign key could refuse the
    // delete.
    for (const char *t :
         {"LehrerLernplattform", "CredentialsLernplattformen", "LehrerLehramt", "LehrerLehramtFachr",
          "LehrerLehramtLehrbef", "LehrerMehrleistung", "LehrerEntlastung", "LehrerAnrechnung",
          "LehrerAbschnittsdaten", "K_Lehrer", "Klassen", "EigeneSchule_Jahrgaenge"})
        ASSERT_TRUE(ziel.execute(QStringLiteral("delete from ") + QString::fromLatin1(t))) << t;
    // The same limit on the id as in stand(), so subjects outside it stay in the target and are
    // not compared.
    ASSERT_TRUE(ziel.execute(QStringLiteral("delete from EigeneSchule_Faecher where ID>0")));

    rest::TDM_REST dm;
    importkatalog::laden(dm, schulform);
    // A fatal failure inside a called function ends only that function, so it has to be asked for
    // here before the test goes on with incomplete catalogues.
    ASSERT_FALSE(HasFatalFailure());
    // Creates a new importer for each call and returns its messages, so the caller decides which
    // calls to add up. The catalogues in dm are shared by all calls and by erwartung(), so both
    // judge keys by the same lists.
    auto importieren = [&](const QStringList &arten) {
        TTessilImport imp(&ziel, fall.mariaDb ? QStringLiteral("MYSQL") : QStringLiteral("SQLITE"));
        imp.REST = &dm;
        imp.SJAbschnitt_ID = akt;
        imp.Schulform = schulform;
        imp.DateiListe = arten;
        // Supplies the list of schools from the server's own catalogue data in place of a request.
        // The name of the requested list is ignored, so every request gets the schools. Any other
        // type of dataset, or a list that cannot be read, returns false.
        imp.ListeHolen = [](const QString &, db::Dataset &t, QString &f) {
            QByteArray doc;
            auto *m = qobject_cast<db::MemTable *>(&t);
            if (!m || !ovrak::CatalogueData(QString()).list(QStringLiteral("schule/allgemein/schulen"), doc))
                return false;
            m->close();
            m->open();
            return rest::TTessilRESTHandler::FillFromJsonArray(*m, doc, &f);
        };
        imp.Importieren(ordner);
        return imp.Meldungen();
    };
    const QStringList arten = {QStringLiteral("Fächer"), QStringLiteral("Jahrgänge"),
                               QStringLiteral("Lehrkräfte"), QStringLiteral("Klassen")};
    // The first import runs without the platform data, because at this point there are no teachers
    // to whom a platform could be assigned.
    QStringList meldungen = importieren(arten);
    // Must stand between the two imports: the insert takes the new teachers' ids from their short
    // names, and the platform import then needs the assignments to attach the credentials to.
    for (const auto &r : zuordnungen.rows)
        ASSERT_TRUE(
            ziel.execute(QStringLiteral("insert into LehrerLernplattform (LehrerID, LernplattformID) select "
                                        "L.ID, P.ID from K_Lehrer L, Lernplattformen P where L.Kuerzel=? and "
                                        "P.Bezeichnung=?"),
                         {r.value(0), r.value(1)}));
    meldungen << importieren({QStringLiteral("Lehrkräfte: Daten zu Lernplattformen")});
    // Only the reasons named in the expectation.
    const QRegularExpression erlaubt(QStringLiteral(
        "^(Lehrkräfte \\(für [^)]*\\): Falsche Schulnummer \\(187253\\)|Lehrämter : Fehlendes Lehramt|"
        "Fächer : Hinweis: Falsches Statistik-Kürzel \\([A-Z0-9]+\\)) in "
        "Zeile \\d+$"));
    // The pattern is anchored at both ends, so a known reason with additional text fails as well.
    // Messages of both imports are checked together.
    for (const QString &m : meldungen)
        EXPECT_TRUE(erlaubt.match(m).hasMatch()) << m.toStdString();

    const QStringList erster = stand(ziel, akt);
    // Needs the target's rows of the first import for the sort orders the import has chosen
    // itself. The list is then kept for the later comparisons, so those numbers may not change in
    // a further import.
    const QStringList erwartet = erwartung(stand(quelle, akt), erster, dm);
    // Guards against a comparison of two nearly empty lists, which would succeed without showing
    // anything.
    ASSERT_GT(erwartet.size(), 50);
    EXPECT_LISTE_EQ(erster, erwartet);

    // A second import of the same folder leaves one row each.
    const char *tabellen[] = {"K_Lehrer",
                              "LehrerAbschnittsdaten",
                              "LehrerMehrleistung",
                              "LehrerEntlastung",
                              "LehrerAnrechnung",
                              "LehrerLehramt",
                              "LehrerLehramtFachr",
                              "LehrerLehramtLehrbef",
                              "CredentialsLernplattformen",
                              "EigeneSchule_Faecher",
                              "EigeneSchule_Jahrgaenge",
                              "Klassen"};
    QList<int> vorher;
    for (const char *t : tabellen)
        vorher << anzahl(ziel, t);
    // Now all five kinds can go in one call, since teachers and assignments already exist. The
    // number of messages must equal the sum of the two calls of the first import.
    EXPECT_EQ(importieren(arten + QStringList{QStringLiteral("Lehrkräfte: Daten zu Lernplattformen")}).size(),
              meldungen.size());
    for (int i = 0; i < vorher.size(); ++i)
        EXPECT_EQ(anzahl(ziel, tabellen[i]), vorher.at(i)) << tabellen[i];
    EXPECT_LISTE_EQ(stand(ziel, akt), erwartet);
    // The command line below is given the path of the SQLite file, which a MariaDB case does not
    // have.
    if (fall.mariaDb)
        return;

    // The command line, with the catalogues of the server's sources, once more.
    QString ausgabe, fehlerText;
    // Both streams write into strings, so the program's output can be examined afterwards.
    QTextStream aus(&ausgabe), err(&fehlerText);
    EXPECT_EQ(ExchangeProgramm(
                  {QStringLiteral("--db"), d.filePath(QStringLiteral("ziel.sqlite")),
                   QStringLiteral("import"), QStringLiteral("--ordner"), ordner, QStringLiteral("--kinds"),
                   QStringLiteral("Fächer,Jahrgänge,Lehrkräfte,Klassen,LehrkraefteLernplattformen"),
                   QStringLiteral("--schreiben")},
                  aus, err),
              0)
        << fehlerText.toStdString();
    // The stream buffers its text; without the flush the last lines could be missing from the
    // string that is examined next.
    aus.flush();
    // Each line that is not empty must be a summary, the note that the data was saved, or one of
    // the messages allowed above. Anything else the program prints fails the test.
    for (const QString &z : ausgabe.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(z.startsWith(QStringLiteral("Import: ")) || z == u"Gespeichert." ||
                    erlaubt.match(z).hasMatch())
            << z.toStdString();
    EXPECT_TRUE(ausgabe.contains(QStringLiteral("Gespeichert."))) << ausgabe.toStdString();
    // The teachers were read: the home school the state's list does not know is named again.
    EXPECT_TRUE(ausgabe.contains(QStringLiteral("Falsche Schulnummer (187253)"))) << ausgabe.toStdString();
    // The counts still date from the first import, so the third one may not add or lose a row
    // either.
    for (int i = 0; i < vorher.size(); ++i)
        EXPECT_EQ(anzahl(ziel, tabellen[i]), vorher.at(i)) << tabellen[i];
    EXPECT_LISTE_EQ(stand(ziel, akt), erwartet);
}

// Both school forms on both databases. The MariaDB cases skip themselves if the server is not
// running, and the SQLite cases still cover each form.
INSTANTIATE_TEST_SUITE_P(Demo, SchulRundreise,
                         testing::Values(Fall{false, ovrak::demo::SchoolForm::GY, "GY"},
                                         Fall{true, ovrak::demo::SchoolForm::GY, "GY"},
                                         Fall{false, ovrak::demo::SchoolForm::BK, "BK"},
                                         Fall{true, ovrak::demo::SchoolForm::BK, "BK"}),
                         [](const testing::TestParamInfo<Fall> &i) {
                             // Gives names such as GY_SQLite and BK_MariaDB. They must differ from
                             // each other and may hold only letters, digits and underscores.
                             return std::string(i.param.kuerzel) + (i.param.mariaDb ? "_MariaDB" : "_SQLite");
                         });

} // namespace tessilimport_schulrundreise_test

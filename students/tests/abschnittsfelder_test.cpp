// The term fields' lists, the follow-up classes, the delete guard, the reminder date, the EP-year
// question and the deletion of tick-box competences and concluded subjects.

#include "core/db/filterexpression.h"
#include "core/db/memtable.h"
#include "students/abschnittsfelder.h"
#include "students/tests/abschnittfixture.h"

using abschnittfix::StudentDetailTest;

namespace {

// The filter texts as the lists apply them: compiled on a table of the catalogue's columns.
QStringList gefiltert(const QStringList &spalten, const QList<QVariantList> &zeilen, const QString &filter)
{
    // Columns are plain strings of width 50, enough for these catalogue samples. The checks use
    // EXPECT because googletest's ASSERT macros need a void function. A filter text that does not
    // compile therefore fails at setFilter, with the text shown, and the function still returns a
    // list.
    db::MemTable t;
    for (const QString &s : spalten)
        t.addField(s, db::FieldType::String, 50);
    EXPECT_TRUE(t.open());
    EXPECT_TRUE(t.loadRows(zeilen));
    EXPECT_TRUE(t.setFilter(filter)) << filter.toStdString();
    t.setFiltered(true);
    QStringList r;
    // The result holds the first column of the rows that pass, in table order, so callers put the
    // key column first in spalten.
    for (t.first(); !t.eof(); t.next())
        r << t.fieldByName(spalten.first())->asString();
    return r;
}

TEST(AbschnittsFelder, RegulationAndQualificationListsNarrowOrRefuse)
{
    const QStringList po{"PO_Krz", "PO_Schulform", "PO_SGL", "PO_Jahrgaenge"};
    // Lists of branches and levels are stored with a hyphen around each entry, as in "-05-06-07-".
    // This lets a filter match a whole entry together with its hyphens. "-***-" is the entry that
    // the branch "***" finds.
    const QList<QVariantList> regeln{{"APO-SI", "GY", "-***-", "-05-06-07-"},
                                     {"APO-GE", "GE", "-***-", "-07-"},
                                     {"APO-BK", "BK", "-A01-B06-", "-01-02-"},
                                     {"O'PO", "GY", "-***-", "-07-"}};
    // erwartet counts only where oeffnet is true. For a list that stays closed, meldung carries
    // the reason and the filter text is not looked at.
    struct Fall
    {
        QString gliederung, schulform, jahrgang;
        bool oeffnet;
        QStringList erwartet;
        QString meldung;
    };
    // With "***", GY and 07 the rows APO-SI and O'PO pass, while APO-GE also has level 07 but
    // fails on its school form GE. "B0" is a part of the stored "-A01-B06-" but no entry of it, so
    // the list opens and is empty.
    const QList<Fall> faelle{
        {"", "GY", "07", false, {}, "Keine Schulgliederung definiert"},
        {"***", "GY", "07", true, {"APO-SI", "O'PO"}, {}},
        {"***", "O'X", "07", true, {}, {}}, // a quote in a value stays a value
        {"B06", "BK", "02", true, {"APO-BK"}, {}},
        {"B0", "BK", "02", true, {}, {}}, // whole entries only
    };
    for (const Fall &f : faelle) {
        const TListenFilter r = PruefOrdnungFilter(f.gliederung, f.schulform, f.jahrgang);
        EXPECT_EQ(r.Oeffnen, f.oeffnet) << f.gliederung.toStdString();
        EXPECT_EQ(r.Meldung, f.meldung);
        // The filter is run rather than compared as text, so its wording may change as long as the
        // same rows pass.
        if (r.Oeffnen) {
            EXPECT_EQ(gefiltert(po, regeln, r.Filter), f.erwartet) << r.Filter.toStdString();
        }
    }

    const QStringList op{"OP_Krz", "OP_Art", "OP_POKrz", "OP_Bildungsgang", "OP_Jahrgaenge", "OP_BKAnl_Typ"};
    // HA9 and V both hold level 09 for APO-SI and differ in OP_Art, so the expected single HA9
    // shows that art V is left out. MSA drops out because its levels hold 10 but not 09.
    const QList<QVariantList> optionen{{"HA9", "A", "APO-SI", "A", "-09-10-", ""},
                                       {"MSA", "A", "APO-SI", "A", "-10-", ""},
                                       {"V", "V", "APO-SI", "A", "-09-", ""},
                                       {"FHR", "A", "APO-BK", "A", "-02-", "-B06-"},
                                       {"BA", "A", "APO-BK", "A", "-02-", "-A01-"}};
    // no regulation: the list stays closed
    const TListenFilter ohne = AbschlussFilter(QString(), QStringLiteral("09"), QStringLiteral("***"), false);
    EXPECT_FALSE(ohne.Oeffnen);
    EXPECT_EQ(ohne.Meldung, QStringLiteral("Keine Prüfungsordnung definiert"));
    EXPECT_EQ(gefiltert(op, optionen, AbschlussFilter("APO-SI", "09", "***", false).Filter),
              (QStringList{"HA9"}));
    // The last argument decides whether OP_BKAnl_Typ narrows the list. With false, B06 still gets
    // FHR and BA. With true, BA goes, because its "-A01-" does not hold B06.
    EXPECT_EQ(gefiltert(op, optionen, AbschlussFilter("APO-BK", "02", "B06", false).Filter),
              (QStringList{"FHR", "BA"}));
    EXPECT_EQ(gefiltert(op, optionen, AbschlussFilter("APO-BK", "02", "B06", true).Filter),
              (QStringList{"FHR"}));
}

TEST(AbschnittsFelder, DeleteGuardReminderDateAbsenceLimitAndWarningText)
{
    // The guard compares the two numbers first. If they differ, as 4 and 5 do, the row may go
    // whatever its wechselNr. If they are equal, it may go only with a wechselNr other than zero,
    // and NULL and an empty text count as zero.
    struct Loeschen
    {
        qint64 zeile, schueler;
        QVariant wechselNr;
        bool erlaubt;
    };
    for (const Loeschen &f : QList<Loeschen>{{5, 5, QVariant(), false},
                                             {5, 5, 0, false},
                                             {5, 5, QString(), false},
                                             {5, 5, 1, true},
                                             {4, 5, 0, true}})
        EXPECT_EQ(AbschnittLoeschbar(f.zeile, f.schueler, f.wechselNr), f.erlaubt)
            << f.zeile << " " << f.wechselNr.toString().toStdString();

    struct Datum
    {
        QString text;
        bool gueltig;
        QDate datum;
    };
    // Day and month may have one digit, and a time after the date is dropped. A date that is not
    // in the calendar, such as 30.02., is refused and not moved into March. The order
    // year-month-day is refused as well.
    for (const Datum &f : QList<Datum>{{"31.12.2026", true, {2026, 12, 31}},
                                       {"31.13.2026", false, {}},
                                       {"30.02.2026", false, {}},
                                       {"1.2.2026", true, {2026, 2, 1}},
                                       {"31.12.2026 08:15", true, {2026, 12, 31}},
                                       {"2026-12-31", false, {}},
                                       {"", false, {}}}) {
        const auto d = MahndatumLesen(f.text);
        EXPECT_EQ(d.has_value(), f.gueltig) << f.text.toStdString();
        // Reading an empty optional is undefined behaviour, so the date is compared only where one
        // was returned.
        if (d) {
            EXPECT_EQ(d->date(), f.datum);
        }
    }
    // A limit of 0 means that there is no limit, so 40 hours do not reach it. Otherwise the limit
    // itself counts as reached: 20 of 20 is true and 19 of 20 is false.
    EXPECT_FALSE(FehlstundenGrenzeErreicht(40, 0));
    EXPECT_TRUE(FehlstundenGrenzeErreicht(20, 20));
    EXPECT_FALSE(FehlstundenGrenzeErreicht(19, 20));
    // Without a date the flag decides between the notice and an empty text. Once there is a date,
    // the text names it as day.month.year.
    EXPECT_EQ(MahnungText(true, {}), QStringLiteral("Noch nicht gemahnt!"));
    EXPECT_EQ(MahnungText(false, {}), QString());
    EXPECT_EQ(MahnungText(true, QDateTime(QDate(2026, 3, 4), QTime(0, 0))),
              QStringLiteral("Gemahnt am 04.03.2026"));
}

TEST(AbschnittsFelder, EpYearQuestionOnlyForOneYearInLevelTwo)
{
    // The result has three outcomes that callers must keep apart: a level text, an empty text for
    // no other level, and nullopt for a cancelled choice.
    struct Fall
    {
        QString jahrgang;
        int ep;
        std::optional<TEPAntwort> antwort; // none: not asked
        std::optional<QString> ergebnis;
    };
    // The question comes up for level 02 with the number 1 alone. Ja then gives "01" and Nein an
    // empty text. With the number 2, or for level 03, the function returns an empty text without
    // asking.
    const QList<Fall> faelle{{"02", 1, TEPAntwort::Ja, QStringLiteral("01")},
                             {"02", 1, TEPAntwort::Nein, QString()},
                             {"02", 1, TEPAntwort::Abbrechen, std::nullopt},
                             {"02", 2, std::nullopt, QString()},
                             {"03", 1, std::nullopt, QString()}};
    for (const Fall &f : faelle) {
        bool gefragt = false;
        // The callback records that it was called. In rows where no question is expected it would
        // answer Ja, which just gives it a return value. The comparison of gefragt below is what
        // catches an unwanted question.
        const auto r = KompetenzJahrgangWaehlen(f.jahrgang, f.ep, [&] {
            gefragt = true;
            return f.antwort.value_or(TEPAntwort::Ja);
        });
        EXPECT_EQ(gefragt, f.antwort.has_value()) << f.jahrgang.toStdString() << f.ep;
        EXPECT_EQ(r, f.ergebnis);
    }
}

// A suite name of its own lets the instantiation at the end of the file bind these database tests
// to both backends, apart from the plain tests above.
class AbschnittsFelderDb : public StudentDetailTest
{
};

// The follow-up classes come from the term after the row's by the school's number of terms; a
// missing term gives an empty list and is not created.
TEST_P(AbschnittsFelderDb, FollowUpClassesNeverCreateATerm)
{
    // This hidden class lies in the term that has classes, so a list without the Sichtbar
    // condition would give 4 entries instead of 3.
    const int unsichtbar = fx->klasse(sja[2], {QStringLiteral("07x"), jg.value("07")});
    ASSERT_TRUE(conn().execute(QStringLiteral("update Klassen set Sichtbar='-' where ID=?"), {unsichtbar}));
    const int termine = zahl(QStringLiteral("select count(*) from Schuljahresabschnitte"));
    // folge is the ID of the term found, and 0 stands for none. klassen is the number of visible
    // classes expected in that term.
    struct Fall
    {
        int sja, anzahl;
        qint64 folge;
        int klassen;
    };
    // With two terms a year sja[0] leads to sja[1] and that one to sja[2]. With one term a year
    // sja[0] already ends its year, so the next term is sja[2] and sja[1] is skipped. No term
    // follows sja[2], whether the school has 2 or 4 terms.
    const QList<Fall> faelle{{sja[0], 2, sja[1], 0},
                             {sja[1], 2, sja[2], 3},
                             {sja[0], 1, sja[2], 3},
                             {sja[2], 2, 0, 0},
                             {sja[2], 4, 0, 0}};
    for (const Fall &f : faelle) {
        EXPECT_EQ(FolgeAbschnittID(conn(), f.sja, f.anzahl), f.folge) << f.sja << "/" << f.anzahl;
        const auto k = Folgeklassen(conn(), f.sja, f.anzahl);
        EXPECT_EQ(k.size(), f.klassen) << f.sja << "/" << f.anzahl;
        for (const auto &p : k)
            EXPECT_NE(p.first, unsichtbar);
    }
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from Schuljahresabschnitte")), termine);
    // The calculation itself needs no database. The third of four terms is followed by the fourth
    // of the same year, and the fourth by the first of the next year.
    EXPECT_EQ(FolgenderAbschnitt(2024, 3, 4), (TJahrAbschnitt{2024, 4}));
    EXPECT_EQ(FolgenderAbschnitt(2024, 4, 4), (TJahrAbschnitt{2025, 1}));
}

// Deleting one subject's competences, the general row of one kind, or all of a term.
TEST_P(AbschnittsFelderDb, CompetenceDeletionBySubjectGeneralRowAndAll)
{
    // The phrase catalogue is emptied so that the four phrases made below are the whole of it.
    ASSERT_TRUE(conn().execute(QStringLiteral("delete from K_Ankreuzfloskeln")));
    const int s = neuerSchueler(QStringLiteral("Kreuz"), klasse07, QStringLiteral("07a"), jg.value("07"));
    const int a = abschnittAnlegen(s, sja[2], klasse07, jg.value("07"));
    const int b = abschnittAnlegen(s, sja[1], klasse07, jg.value("07"));
    int sort = 0;
    // A null fach makes a general phrase, and asv tells the two kinds of general phrases apart.
    // The rising sort value keeps the rows distinct in their order.
    auto floskel = [&](const QVariant &fach, int asv) {
        return fx->insert(
            QStringLiteral("K_Ankreuzfloskeln"),
            {"Jahrgang", "Aktiv", "IstASV", "Abschnitt", "Fach_ID", "Sortierung", "FloskelText"},
            {"07", "+", asv, 0, fach, ++sort, "Text"});
    };
    const int d = floskel(fachD, 0), m = floskel(fachM, 0), allg0 = floskel({}, 0), allg1 = floskel({}, 1);
    // Both sections get the same four phrases. A deletion that forgot the section would thus show
    // up in b.
    for (int abschnitt : {a, b})
        for (int f : {d, m, allg0, allg1})
            fx->insert(QStringLiteral("SchuelerAnkreuzfloskeln"), {"Abschnitt_ID", "Floskel_ID"},
                       {abschnitt, f});
    // The rows are read in the order of Floskel_ID. The expected lists below name the phrases in
    // the order of their creation and so rely on rising keys.
    auto floskeln = [&](int abschnitt) {
        QList<int> r;
        db::ResultSet rs;
        EXPECT_TRUE(conn().select(QStringLiteral("select Floskel_ID from SchuelerAnkreuzfloskeln where "
                                                 "Abschnitt_ID=? order by Floskel_ID"),
                                  rs, {abschnitt}));
        for (const auto &z : rs.rows)
            r << z.value(0).toInt();
        return r;
    };
    QString fehler;
    // A null subject stands for the general row, and the 1 picks its kind. Only allg1 goes, while
    // allg0, equally without subject, and both subject phrases stay.
    ASSERT_TRUE(AnkreuzKompetenzenFachLoeschen(conn(), a, QVariant(), 1, &fehler)) << fehler.toStdString();
    EXPECT_EQ(floskeln(a), (QList<int>{d, m, allg0}));
    ASSERT_TRUE(AnkreuzKompetenzenFachLoeschen(conn(), a, fachD, 0, &fehler));
    EXPECT_EQ(floskeln(a), (QList<int>{m, allg0}));
    EXPECT_EQ(floskeln(b).size(), 4); // the other term keeps its rows
    ASSERT_TRUE(AnkreuzKompetenzenAlleLoeschen(conn(), a, &fehler));
    EXPECT_TRUE(floskeln(a).isEmpty());
    EXPECT_EQ(floskeln(b).size(), 4);
}

TEST_P(AbschnittsFelderDb, ConcludedSubjectIsDeletedOnlyWithTheGradeRight)
{
    const int s = neuerSchueler(QStringLiteral("Fertig"), klasse07, QStringLiteral("07a"), jg.value("07"));
    const int a = abschnittAnlegen(s, sja[2], klasse07, jg.value("07"));
    const int n = note(a, fachD, QStringLiteral("2"));
    QString fehler;
    // The refusal is tried first on the same row that is deleted afterwards. It must leave a
    // message and the row itself, otherwise the second call would have nothing to delete.
    EXPECT_FALSE(AbgeschlossenesFachLoeschen(conn(), n, false, &fehler));
    EXPECT_FALSE(fehler.isEmpty());
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where ID=?"), {n}), 1);
    EXPECT_TRUE(AbgeschlossenesFachLoeschen(conn(), n, true, &fehler)) << fehler.toStdString();
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where ID=?"), {n}), 0);
}

// The class chosen for a term passes its filled data to the term row; a grade level that is gone
// is not taken.
TEST_P(AbschnittsFelderDb, ChosenClassFillsTheTermRow)
{
    const int fk = fx->tradeClass();
    const int voll = fx->klasse(sja[2], {QStringLiteral("07c"), jg.value("07")});
    ASSERT_TRUE(
        conn().execute(QStringLiteral("update Klassen set ASDSchulformNr=?, OrgFormKrz=?, PruefOrdnung=?, "
                                      "Klassenart=?, Fachklasse_ID=? where ID=?"),
                       {QStringLiteral("B06"), QStringLiteral("V"), QStringLiteral("APO-BK-03"),
                        QStringLiteral("GK"), fk, voll}));
    // This class points to a grade level that does not exist. Its other columns are set to an
    // empty text or NULL below, so both forms of "not filled" are covered and the result must be
    // an empty map.
    const int leer = fx->klasse(sja[2], {QStringLiteral("07d"), 999999});
    ASSERT_TRUE(
        conn().execute(QStringLiteral("update Klassen set ASDSchulformNr='', OrgFormKrz=NULL, "
                                      "PruefOrdnung=NULL, Klassenart=NULL, Fachklasse_ID=NULL where ID=?"),
                       {leer}));
    struct Fall
    {
        int klasse;
        QVariantMap erwartet;
    };
    // The class's ASDSchulformNr arrives under the term row's column name ASDSchulgliederung, and
    // the other values keep their names. A class ID without a row gives an empty map, just as the
    // unfilled class does.
    const QList<Fall> faelle{
        {voll,
         {{"ASDSchulgliederung", "B06"},
          {"OrgFormKrz", "V"},
          {"PruefOrdnung", "APO-BK-03"},
          {"Klassenart", "GK"},
          {"Fachklasse_ID", fk},
          {"Jahrgang_ID", jg.value("07")}}},
        {leer, {}},
        {424242, {}},
    };
    for (const Fall &f : faelle) {
        const QVariantMap r = KlassenDatenFuerAbschnitt(conn(), f.klasse);
        // Comparing the keys first catches entries that should not be there, which the loop over
        // the expected values would miss. QVariantMap keeps its keys sorted, so both lists have
        // the same order.
        EXPECT_EQ(r.keys(), f.erwartet.keys()) << f.klasse;
        // Values are compared as text, so a number may come from the database in another integer
        // type than the expected one.
        for (auto it = f.erwartet.begin(); it != f.erwartet.end(); ++it)
            EXPECT_EQ(r.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    }
    const int unsichtbar = fx->klasse(sja[2], {QStringLiteral("07z"), jg.value("07")});
    ASSERT_TRUE(conn().execute(QStringLiteral("update Klassen set Sichtbar='-' where ID=?"), {unsichtbar}));
    QList<qint64> ids;
    for (const auto &p : AbschnittsKlassen(conn(), sja[2]))
        ids << p.first;
    EXPECT_TRUE(ids.contains(voll) && ids.contains(klasse07));
    EXPECT_FALSE(ids.contains(unsichtbar));
    EXPECT_TRUE(AbschnittsKlassen(conn(), sja[0]).isEmpty());
}

// The class list of a term with a branch brings only a grade level of that branch.
TEST(AbschnittsFelder, ClassBringsOnlyALevelOfTheTermsBranch)
{
    // The two codes do not play equal parts. An empty branch on the term accepts every level in
    // the table below, but a level without branch fits only a term without one.
    struct Fall
    {
        QString jahrgangSGL, abschnitt;
        bool passt;
    };
    const QList<Fall> faelle{
        {"B06", "", true},     // no branch on the term: any level
        {"", "", true},        //
        {"B06", "  ", true},   // blanks are no branch
        {"B06", "B06", true},  //
        {"B06 ", "B06", true}, // padded fixed-width column
        {"B07", "B06", false}, //
        {"", "B06", false},    // a level without branch does not fit a branch
        {"B0", "B06", false},  // whole codes only
        {"***", "***", true},  //
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(JahrgangPasstZurGliederung(f.jahrgangSGL, f.abschnitt), f.passt)
            << f.jahrgangSGL.toStdString() << " / " << f.abschnitt.toStdString();
}

TEST_P(AbschnittsFelderDb, ChosenClassKeepsALevelOfAnotherBranchOut)
{
    const int k = fx->klasse(sja[2], {QStringLiteral("07e"), jg.value("07")});
    // The branch of level 07 is read from the database, so the test does not depend on what the
    // fixture stored. With an X appended it differs from the level's branch even if that is empty.
    const QString sgl =
        conn()
            .scalar(QStringLiteral("select SGL from EigeneSchule_Jahrgaenge where ID=?"), {jg.value("07")})
            .toString();
    struct Fall
    {
        QString abschnitt;
        bool jahrgang;
    };
    const QList<Fall> faelle{{QString(), true}, {sgl, true}, {sgl + QStringLiteral("X"), false}};
    for (const Fall &f : faelle) {
        // The class is the same in the three cases and only the branch passed in changes. What is
        // tested is whether the level is among the data, not the class's other values.
        const QVariantMap r = KlassenDatenFuerAbschnitt(conn(), k, f.abschnitt);
        EXPECT_EQ(r.contains(QStringLiteral("Jahrgang_ID")), f.jahrgang) << f.abschnitt.toStdString();
        if (f.jahrgang) {
            EXPECT_EQ(r.value(QStringLiteral("Jahrgang_ID")).toInt(), jg.value("07"));
        }
    }
}

TEST_P(AbschnittsFelderDb, ReExaminationSubjectOnlyWhereTheSubjectAllowsOne)
{
    const int s =
        neuerSchueler(QStringLiteral("Nachpruefling"), klasse07, QStringLiteral("07a"), jg.value("07"));
    const int a = abschnittAnlegen(s, sja[2], klasse07, jg.value("07"));
    note(a, fachM, QStringLiteral("5"));
    note(a, fachD, QStringLiteral("5"));
    // This subject gets no grade row in the term, and it is also the one that forbids the
    // re-examination.
    const int kunst = fach(QStringLiteral("KU"), 30, 130);
    // The three subjects cover the states of NachprErlaubt: "-" for kunst, "+" for D and NULL for
    // M. NULL counts as allowed.
    ASSERT_TRUE(conn().execute(QStringLiteral("update EigeneSchule_Faecher set NachprErlaubt=? where ID=?"),
                               {QStringLiteral("-"), kunst}));
    ASSERT_TRUE(conn().execute(QStringLiteral("update EigeneSchule_Faecher set NachprErlaubt=? where ID=?"),
                               {QStringLiteral("+"), fachD}));
    ASSERT_TRUE(conn().execute(
        QStringLiteral("update EigeneSchule_Faecher set NachprErlaubt=NULL where ID=?"), {fachM}));
    // only the subjects of the term's grade rows
    QStringList krz;
    for (const auto &p : NachpruefFaecher(conn(), a))
        krz << p.second;
    EXPECT_EQ(krz, (QStringList{"D", "M"}));

    const QString nein = QStringLiteral("Für dieses Fach ist keine Nachprüfung erlaubt");
    struct Fall
    {
        QVariant fach;
        QString meldung;
    };
    // Only the stored "-" brings the message. No subject chosen, or an ID without a subject row,
    // gives an empty text.
    const QList<Fall> faelle{{kunst, nein}, {fachD, {}}, {fachM, {}}, {QVariant(), {}}, {987654, {}}};
    for (const Fall &f : faelle)
        EXPECT_EQ(NachpruefFachMeldung(conn(), f.fach), f.meldung) << f.fach.toString().toStdString();
    // This overload takes the column's value directly, without a database, and must judge it as
    // the lookup above does.
    for (const auto &[wert, meldung] : QList<QPair<QVariant, QString>>{
             {QStringLiteral("-"), nein}, {QStringLiteral("+"), {}}, {QString(), {}}, {QVariant(), {}}})
        EXPECT_EQ(NachpruefFachMeldung(wert), meldung);
}

// Each TEST_P of the suite runs once per backend, and backendName supplies the part of the test
// name that tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Backends, AbschnittsFelderDb,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace

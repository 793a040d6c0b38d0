/*
 * Creates a database with the full schema and fills it through small helpers, so that upper-school
 * code can run against real tables. anlegen() comes first, then schule() for the terms and the
 * religion that students refer to, then subjects and students, and last abiFach() to link the two.
 * All statements go through the one public connection, which tests also hand to the engine.
 * TestPruefer serves tests of the code around the checker: it replaces the calculations with
 * results set beforehand.
 */
#pragma once

// A real school database made from the schema, with the rows the upper-school tests need.

#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"
#include "upperschool/abiturbelegpruefer.h"

namespace upperschool::test {

class Schuldatenbank
{
public:
    // SQLite file, or a database on the MariaDB test server when mariadb is set (skipped without one).
    bool anlegen(bool mariadb, QString *grund)
    {
        // On every failing path grund gets the reason and the result is false; on success grund is
        // left untouched. The server is asked for availability before a database is created on it.
        if (mariadb) {
            m_maria = std::make_unique<::test::MariaDbTestSchema>();
            if (!m_maria->available()) {
                *grund = QStringLiteral("TESSIL_MARIADB_* not set: no MariaDB test server");
                return false;
            }
            if (!m_maria->create(con)) {
                *grund = m_maria->error();
                return false;
            }
        } else if (!::test::createSqlite(con, m_dir.filePath(QStringLiteral("schule.sqlite")))) {
            *grund = con.lastErrorText();
            return false;
        }
        QString error;
        // The dialect has to match the connection opened above, since the schema statements are
        // generated for it.
        if (!ovrak::SchoolDatabases::createSchemaObjects(
                con, mariadb ? ovrak::SqlDialect::MariaDB : ovrak::SqlDialect::SQLite, &error)) {
            *grund = error;
            return false;
        }
        return true;
    }

    // Names the SQLite file in the temporary directory, which is deleted with this object. After
    // anlegen(true, ...) no file exists there.
    QString datei() const { return m_dir.filePath(QStringLiteral("schule.sqlite")); }

    void sql(const QString &text, const QVariantList &werte = {})
    {
        // A failed statement is a fatal test failure, but ASSERT leaves only this method; the
        // calling helper or test goes on with its next line.
        ASSERT_TRUE(con.execute(text, werte)) << qPrintable(text) << ": " << qPrintable(con.lastErrorText());
    }
    QVariant wert(const QString &text, const QVariantList &werte = {}) { return con.scalar(text, werte); }

    // Terms 1 (2025/1), 2 (2025/2, current), 3 (2026/1); religion 1 = "KR".
    void schule(const QString &schulform, int dauer = 45)
    {
        // Term 2 is made the school's current term by the next statement, and schueler() uses 2 as
        // its default, so students land in the current term unless a test says otherwise.
        sql(QStringLiteral(
            "insert into Schuljahresabschnitte (ID, Jahr, Abschnitt) values (1, 2025, 1), (2, 2025, "
            "2), (3, 2026, 1)"));
        sql(QStringLiteral(
                "insert into EigeneSchule (ID, SchulformKrz, Schuljahresabschnitts_ID, "
                "DauerUnterrichtseinheit, AnzahlAbschnitte, Schuljahr, SchuljahrAbschnitt) values (1, ?, "
                "2, ?, 2, 2025, 2)"),
            {schulform, dauer});
        sql(QStringLiteral(
            "insert into K_Religion (ID, Bezeichnung, StatistikKrz) values (1, 'katholisch', 'KR')"));
    }

    void fach(int id, const QString &krz, const QString &stat, bool sprache = false,
              const QString &usprache = {}, int leitfach = 0)
    {
        // The longer names are derived from krz: "D" becomes "D-Fach" and "Zeugnis D". An empty
        // usprache and a leitfach of 0 are stored as NULL, not as an empty text or a zero.
        sql(QStringLiteral(
                "insert into EigeneSchule_Faecher (ID, FachKrz, StatistikKrz, Bezeichnung, IstSprache, "
                "Unterichtssprache, Leitfach_ID, ZeugnisBez, Aufgabenfeld) values (?, ?, ?, ?, ?, ?, ?, ?, "
                "?)"),
            {id, krz, stat, krz + QStringLiteral("-Fach"),
             sprache ? QStringLiteral("+") : QStringLiteral("-"),
             usprache.isEmpty() ? QVariant() : QVariant(usprache),
             leitfach > 0 ? QVariant(leitfach) : QVariant(), QStringLiteral("Zeugnis ") + krz,
             QStringLiteral("1")});
    }

    void schueler(int id, const QString &name, const QString &po, int abschnitt = 2,
                  const QString &zweig = {})
    {
        // One call writes three rows: the student, the data for one term and the exam row.
        // Religion 1 comes from schule(), which therefore has to run earlier.
        sql(QStringLiteral(
                "insert into Schueler (ID, Name, Vorname, Religion_ID, Schuljahresabschnitts_ID, Status) "
                "values (?, ?, 'Test', 1, ?, 2)"),
            {id, name, abschnitt});
        // The ID is built from student and term, so student 50 in term 2 gets 502. Rows that tests
        // insert by hand must avoid these numbers.
        sql(QStringLiteral(
                "insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                "PruefOrdnung, WechselNr, SemesterWertung, BilingualerZweig) values (?, ?, ?, ?, 0, '+', "
                "?)"),
            {id * 10 + abschnitt, id, abschnitt, po, zweig.isEmpty() ? QVariant() : QVariant(zweig)});
        sql(QStringLiteral(
                "insert into SchuelerAbitur (ID, Schueler_ID, BLL_Art, Note) values (?, ?, 'K', '1,0')"),
            {id, id});
    }

    // points: six texts for 11_1 .. 13_2 ("-" none); letters: six written/oral letters.
    int abiFach(int schueler, int fachId, const QString &kursart, const QString &punkte, const QString &sm,
                const QString &abifach = {}, const QString &pFa = {})
    {
        // Counts from 1 over all students of this database. The number is also used for
        // FSortierung, so the subjects sort in the order in which they were added.
        const int id = ++m_abiFachId;
        const QStringList p = punkte.split(QLatin1Char(' '));
        const QStringList s = sm.split(QLatin1Char(' '));
        // "-" becomes NULL. A list with fewer than six words raises no error: value(i) gives an
        // empty string for the missing places.
        auto v = [](const QStringList &l, int i) {
            return l.value(i) == QLatin1String("-") ? QVariant() : QVariant(l.value(i));
        };
        // The R columns get '+' in every row, even for terms without points.
        sql(QStringLiteral(
                "insert into SchuelerAbiFaecher (ID, Schueler_ID, Fach_ID, KursartAllg, AbiFach, "
                "FSortierung, "
                "P11_1, P11_2, P12_1, P12_2, P13_1, P13_2, S11_1, S11_2, S12_1, S12_2, S13_1, S13_2, P_FA, "
                "R12_1, R12_2, R13_1, R13_2, R_FA) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, "
                "?, ?, '+', '+', '+', '+', '+')"),
            {id, schueler, fachId, kursart, abifach.isEmpty() ? QVariant() : QVariant(abifach), id, v(p, 0),
             v(p, 1), v(p, 2), v(p, 3), v(p, 4), v(p, 5), v(s, 0), v(s, 1), v(s, 2), v(s, 3), v(s, 4),
             v(s, 5), pFa.isEmpty() ? QVariant() : QVariant(pFa)});
        return id;
    }

    db::Connection con;

private:
    QTemporaryDir m_dir;
    // Stays null when the database is an SQLite file.
    std::unique_ptr<::test::MariaDbTestSchema> m_maria;
    int m_abiFachId = 0;
};

// A checker whose marking and block results the test sets.
class TestPruefer : public TAbiturBelegPruefer
{
public:
    using TAbiturBelegPruefer::TAbiturBelegPruefer;
    // Optional hooks that receive the checker itself, so a test can set marks or messages at the
    // moment the call happens. Without a hook the overridden method does nothing and reports
    // success.
    std::function<void(TestPruefer &)> markieren;
    std::function<void(TestPruefer &)> bkPruefung;
    TAbiturRec ergebnis;
    QMap<int, std::pair<int, double>> summen; // Fach_ID -> point sum, average
    QStringList pruefMeldungen;

    bool BelegpruefungBK() override
    {
        if (bkPruefung)
            bkPruefung(*this);
        return true;
    }
    bool KurseMarkieren() override
    {
        if (markieren)
            markieren(*this);
        return true;
    }
    bool MarkierungenPruefen() override
    {
        // Appends to the messages already present and still returns true, so the test texts don't
        // count as a failure.
        meldungen() << pruefMeldungen;
        return true;
    }
    bool Block_I_Berechnen() override
    {
        ergebnisse() = ergebnis;
        return true;
    }
    bool Block_II_Berechnen() override
    {
        ergebnisse() = ergebnis;
        return true;
    }
    bool PunktsummeFuerFachBerechnen(int fach_id, TPunktsummenModus, int &punktsumme,
                                     double &durchschnitt) override
    {
        // A subject without an entry in summen yields the sum -1 and the average 0.0, again with
        // true as result. The mode is ignored, so a test gets the same sum for every mode.
        const auto s = summen.value(fach_id, {-1, 0.0});
        punktsumme = s.first;
        durchschnitt = s.second;
        return true;
    }
    QString FehlendeLeistungText() const override
    {
        return QStringLiteral("Abiturleistungen unvollständig: Klausurergebnisse");
    }
    // Sets a mark as the real marking would leave it, usually from within the markieren hook. The
    // subject must already be loaded, because its row is used directly.
    void markiere(const QString &fach, int n) { zeile(fach)->MA[size_t(n)] = QStringLiteral("+"); }
};

} // namespace upperschool::test

/*
 * Fetches the schema database of the test parameter's backend before each test, empties the tables
 * it uses and inserts the same small data set, so a test may change rows without affecting the
 * next one. Inserts go through one helper that binds the values and reports failures; small
 * builders for students, terms, grades and teachers call it and derive most row IDs from the
 * person's ID. Two free functions start external programs, one to parse a CSV file and one to run
 * archive commands, so that results are read by something independent of the exporting code.
 */
#pragma once

// A small school of either database kind for the credential runs and the further-exports dialog:
// platforms 1 "Pellago LMS Schule" and 2 "SDS Teams", classes 5a, 6b and "3/4" of term 11, students
// of several statuses with consents, teachers visible and hidden, and readers for the results.

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/testsupport/schematestdatabase.h"

namespace plattformschule {

using Zeilen = QList<QStringList>;

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// The rows as python3's csv module reads them.
inline Zeilen perPython(const QString &datei, const char *trenner = ";", const char *kodierung = "utf-8-sig")
{
    // File, delimiter and encoding are passed as separate arguments, so none needs quoting inside
    // the script. newline='' leaves line breaks to the csv module, which keeps those inside quoted
    // cells. The rows return as JSON, whose ASCII escapes make the console encoding irrelevant.
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv,json,sys\n"
                            "with open(sys.argv[1], encoding=sys.argv[3], newline='') as f:\n"
                            "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n"),
             datei, QString::fromLatin1(trenner), QString::fromLatin1(kodierung)});
    Zeilen out;
    // A failure or timeout becomes one row with a marker and python's error text, so a comparison
    // fails and shows the cause.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {{QStringLiteral("<python failed>"), QString::fromUtf8(p.readAllStandardError())}};
    for (const QJsonValue &z : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList f;
        for (const QJsonValue &v : z.toArray())
            f << v.toString();
        out << f;
    }
    return out;
}

// 7z's output for a command on the archive with the password.
inline QString sieben(const QStringList &argumente, int *rc = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("7z"), argumente);
    const bool fertig = p.waitForFinished(30000);
    // -1 stands for a run that did not start or did not end within 30 seconds; 7z's own exit codes
    // are not negative.
    if (rc)
        *rc = fertig ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// IDs are linked by arithmetic: student 7 has term row 107 and platform rows 71 and 72, teacher 2
// has platform rows 21 and 22. New rows must keep clear of these numbers.
class Schule : public testing::TestWithParam<dbtest::Backend>
{
protected:
    static void TearDownTestSuite() { test::SchemaTestDatabases::release(); }

    void SetUp() override
    {
        QString skip, error;
        m_db = test::SchemaTestDatabases::get(GetParam(), &skip, &error);
        // No database with a skip reason skips the test; without a reason it is a failure. Both
        // macros return, so nothing below runs on a null pointer.
        if (!m_db) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << error.toStdString();
        }
        // The database outlives a single test, so rows left by the previous one have to go before
        // the fixed IDs are inserted again.
        for (const char *t :
             {"EigeneSchule", "Lernplattformen", "CredentialsLernplattformen", "SchuelerLernplattform",
              "LehrerLernplattform", "Schueler", "K_Lehrer", "SchuelerLernabschnittsdaten",
              "SchuelerLeistungsdaten", "EigeneSchule_Jahrgaenge", "EigeneSchule_Faecher", "Klassen", "Kurse",
              "KlassenLehrer"})
            ASSERT_TRUE(c().execute(QStringLiteral("delete from %1").arg(QLatin1String(t)))) << t;
        ins(QStringLiteral(
            "insert into EigeneSchule (ID, SchulNr, Bezeichnung1, Ort, Schuljahresabschnitts_ID) "
            "values (1, '123456', 'Schule am See', 'Kelv', 11)"));
        // Platform 3 gets no person rows, because the builders link students and teachers to
        // platforms 1 and 2 only.
        ins(QStringLiteral("insert into Lernplattformen (ID, Bezeichnung) values (1, 'Pellago LMS Schule'), "
                           "(2, 'SDS Teams'), (3, 'IServ Schule')"));
        ins(QStringLiteral("insert into EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang) values "
                           "(1, '05', '05'), (2, '06', '06'), (3, '03', '03')"));
        ins(QStringLiteral("insert into Klassen (ID, Klasse, Jahrgang_ID, Schuljahresabschnitts_ID) values "
                           "(1, '5a', 1, 11), (2, '6b', 2, 11), (3, '3/4', 3, 11), (4, 'leer', 1, 11)"));
        ins(QStringLiteral("insert into EigeneSchule_Faecher (ID, FachKrz) values (1, 'D'), (2, 'M')"));
        ins(QStringLiteral("insert into Kurse (ID, KurzBez, Jahrgang_ID, Schuljahresabschnitts_ID) values "
                           "(1, 'AG1', 1, 11)"));
        schueler(1, QStringLiteral("Berg"), QStringLiteral("Anna"), 2, 1);
        schueler(2, QStringLiteral("Çelik"), QStringLiteral("Jo Änn"), 2, 2);
        schueler(3, QStringLiteral("Cem"), QStringLiteral("Ali"), 2, 1);
        schueler(4, QStringLiteral("Geht"), QStringLiteral("Ab"), 8, 1);
        // The consent rows exist here with the value 0, which is a different case from having no
        // row at all.
        schueler(5, QStringLiteral("Ohne"), QStringLiteral("Einwilligung"), 2, 1, "-", 0);
        schueler(6, QStringLiteral("Weg"), QStringLiteral("Geloescht"), 2, 1, "+");
        schueler(7, QStringLiteral("Wechsel"), QStringLiteral("Wim"), 2, 1);
        // Student 7 now has two rows in term 11: 107 with change number 0 in class 5a and 157 with
        // change number 1 in class 6b.
        abschnitt(7, 157, 2, 2, 1); // class change within the term
        schueler(8, QStringLiteral("Neu"), QStringLiteral("Nele"), 0, 3);
        // 101 and 103 are the term rows of students 1 and 3; a course of 0 means the subject is
        // taught without one.
        leistung(101, 1, 0);
        leistung(101, 2, 1);
        leistung(103, 1, 0);
        lehrer(1, QStringLiteral("MEY"), "+", "+", 1);
        lehrer(2, QStringLiteral("NIX"), "+", "-", 1); // not for export: still a credential
        lehrer(3, QStringLiteral("VER"), "-", "+", 1); // hidden
        lehrer(4, QStringLiteral("OHN"), "+", "+", 0); // no consent
        ins(QStringLiteral(
            "insert into KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) values (1, 1, 1)"));
    }

    db::Connection &c() { return m_db->conn; }

    void ins(const QString &sql, const QVariantList &werte = {})
    {
        // ASSERT_TRUE leaves only this helper on failure; the caller goes on with its next
        // statement.
        ASSERT_TRUE(c().execute(sql, werte))
            << sql.toStdString() << ": " << c().lastErrorText().toStdString();
    }
    QVariant wert(const QString &sql, const QVariantList &werte = {}) { return c().scalar(sql, werte); }
    // A null or non-numeric value converts to 0.
    int anzahl(const QString &sql, const QVariantList &werte = {}) { return wert(sql, werte).toInt(); }

    // A student with a term row (ID 100 + student) and consent on platforms 1 and 2.
    void schueler(int id, const QString &name, const QString &vorname, int status, int klasse,
                  const char *geloescht = "-", int einwilligung = 1)
    {
        ins(QStringLiteral(
                "insert into Schueler (ID, Name, Vorname, Status, Geloescht, Schuljahresabschnitts_ID, "
                "EMail) values (?,?,?,?,?,11,?)"),
            {id, name, vorname, status, QString::fromLatin1(geloescht),
             QStringLiteral("s%1@mail.test").arg(id)});
        // The grade level follows from the class: class 2 gives 2, class 3 gives 3, and the
        // others, 5a and the empty class, give 1. Change number 0 marks the current row of the
        // term.
        abschnitt(id, 100 + id, klasse, klasse == 2 ? 2 : klasse == 3 ? 3 : 1, 0);
        for (int p : {1, 2})
            ins(QStringLiteral("insert into SchuelerLernplattform (ID, SchuelerID, LernplattformID, "
                               "EinwilligungNutzung) values (?, ?, ?, ?)"),
                {id * 10 + p, id, p, einwilligung});
    }
    void abschnitt(int schueler, int id, int klasse, int jahrgang, int wechsel)
    {
        ins(QStringLiteral(
                "insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                "WechselNr, Klassen_ID, Jahrgang_ID) values (?,?,11,?,?,?)"),
            {id, schueler, wechsel, klasse, jahrgang});
    }
    void leistung(int abschnitt, int fach, int kurs)
    {
        // The counter restarts with each test, since every test gets a new fixture object, and the
        // emptied table lets IDs begin at 1 again. Course 0 is stored as NULL.
        ins(QStringLiteral(
                "insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Kurs_ID, Fachlehrer_ID) "
                "values (?,?,?,?,1)"),
            {++m_leistung, abschnitt, fach, kurs ? QVariant(kurs) : QVariant()});
    }
    void lehrer(int id, const QString &krz, const char *sichtbar, const char *fuerExport, int einwilligung)
    {
        ins(QStringLiteral("insert into K_Lehrer (ID, Kuerzel, Nachname, Vorname, Sichtbar, FuerExport) "
                           "values (?,?,?,?,?,?)"),
            {id, krz, QStringLiteral("Lehrer%1").arg(id), QStringLiteral("Lea"),
             QString::fromLatin1(sichtbar), QString::fromLatin1(fuerExport)});
        // As with students, the ID is ten times the person's plus the platform, which stays unique
        // for platforms 1 and 2.
        for (int p : {1, 2})
            ins(QStringLiteral(
                    "insert into LehrerLernplattform (ID, LehrerID, LernplattformID, EinwilligungNutzung) "
                    "values (?, ?, ?, ?)"),
                {id * 10 + p, id, p, einwilligung});
    }

    // "S7" / "L1": the persons with a linked credential on the platform, in order.
    QStringList mitZugang(int plattform)
    {
        QStringList out;
        db::ResultSet rs;
        c().select(
            QStringLiteral("select 'L', LehrerID from LehrerLernplattform where LernplattformID=? and "
                           "CredentialID is not null union all select 'S', SchuelerID from "
                           "SchuelerLernplattform where LernplattformID=? and CredentialID is not null"),
            rs, {plattform, plattform});
        for (const QVariantList &r : std::as_const(rs.rows))
            out << r.value(0).toString() + r.value(1).toString();
        // The union has no defined row order, so the result is sorted as text: "L1" comes before
        // "S1", and "S10" would come before "S2".
        std::sort(out.begin(), out.end());
        return out;
    }

    // Belongs to SchemaTestDatabases, which hands it out and releases it after the suite; the
    // fixture must not delete it.
    dbtest::TestDatabase *m_db = nullptr;
    int m_leistung = 0;
};

inline std::string backendName(const testing::TestParamInfo<dbtest::Backend> &i)
{
    // Test names may hold only letters, digits and underscores, so the backend is spelled out in
    // plain letters.
    return i.param == dbtest::Backend::MariaDB ? "MariaDB" : "SQLite";
}

} // namespace plattformschule

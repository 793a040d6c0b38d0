/*
 * Prepares a small, known school in the database and offers builder methods that tests call to add
 * their own rows on top. SetUp empties tables, resets checkers that live outside the fixture, and
 * then creates terms, grade levels, subjects, teachers and a class, where later steps use IDs
 * returned by earlier ones. The builders return the new row's ID, which the tests feed into the
 * next builder or into a query. The counting and reading helpers look at the database directly, so
 * a test can compare stored rows with what the code under test reports.
 */
#pragma once

// A small Gymnasium for the subject operations: the terms 2023/1, 2023/2 and 2024/1, the grade
// levels 05 to Q2, three subjects, two teachers, and helpers for students, sections, subject rows
// and courses. Every row goes in with bound values and the ID the database gave it.

#include <QMap>

#include "masterdata/jahrgangtester.h"
#include "masterdata/kurspruefer.h"
#include "masterdata/tests/termfixtures.h"
#include "signin/settings.h"

namespace gruppentest {

class GruppenSchule : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Some tests count over a whole table, for instance SchuelerEinzelleistungen expecting 0,
        // so leftover rows would distort them. Table names cannot be bound as parameters, hence
        // the text replacement from this fixed list.
        for (const char *t : {"KursLehrer", "SchuelerEinzelleistungen", "EigeneSchule_Faecher",
                              "SchuelerAnkreuzfloskeln", "K_Ankreuzfloskeln", "SchuelerBKFaecher",
                              "Fach_Gliederungen", "SchuelerLD_PSFachBem", "EigeneSchule_Kursart"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QLatin1String(t))))
                << t << ": " << conn().lastErrorText().toStdString();
        createKursPruefer()->Reset();
        JahrgangTesterFreigeben();
        if (!TessilSettings)
            createTessilSettings();
        // The settings object is created once and outlives the test, so the flag is set on every
        // run and not only after creation.
        TessilSettings->FDoppelteFaecherVermeiden = false;

        t231 = fx().term(2023, 1);
        t232 = fx().term(2023, 2);
        t241 = fx().term(2024, 1);
        fx().linkTerms();
        fx().ownSchool(QStringLiteral("GY"), t232);
        jg = fx().gradeLevels(termfix::Form::GY);
        // The ascending sort numbers give the order D, M, E in both sortings; the window test
        // relies on it when it addresses columns 2 and 3.
        deutsch = fach(QStringLiteral("D"), 10, 110);
        mathe = fach(QStringLiteral("M"), 20, 120);
        englisch = fach(QStringLiteral("E"), 30, 130);
        lehrerA = fx().lehrer(QStringLiteral("AAA"));
        lehrerB = fx().lehrer(QStringLiteral("BBB"));
        klasse232 = fx().klasse(t232, {QStringLiteral("6a"), jg.value("06")});
    }
    void TearDown() override
    {
        createKursPruefer()->Reset();
        JahrgangTesterFreigeben();
    }

    int fach(const QString &krz, int sortierung, int sortierungS2)
    {
        return fx().insert(QStringLiteral("EigeneSchule_Faecher"),
                           {"FachKrz", "Bezeichnung", "Sortierung", "SortierungS2", "AufZeugnis", "Sichtbar"},
                           {krz, QStringLiteral("Fach ") + krz, sortierung, sortierungS2, "+", "+"});
    }
    // A student with a main section in the term; the section's ID in abschnitt[student][term].
    int schueler(const QString &name, int sja, const QString &jahrgang = QStringLiteral("06"), int klasse = 0)
    {
        const int s = fx().schueler(name, sja, QStringLiteral("6a"), jg.value(jahrgang));
        // Only this method fills the map. A further section added through section() is not
        // recorded, so its caller has to keep the returned ID.
        abschnitt[s][sja] = section(s, sja, jahrgang, klasse);
        return s;
    }
    int section(int s, int sja, const QString &jahrgang = QStringLiteral("06"), int klasse = 0,
                int wechselNr = 0)
    {
        termfix::Builder::SectionDef def{s, sja};
        def.jahrgangId = jg.value(jahrgang);
        // An explicit class wins; otherwise a section in 2023/2 gets klasse232 and one in any
        // other term gets 0.
        def.klassenId = klasse > 0 ? klasse : (sja == t232 ? klasse232 : 0);
        def.wechselNr = wechselNr;
        return fx().section(def);
    }
    // A subject row with the given columns besides section and subject.
    int zeile(int abschnittId, int fachId, const QVariantMap &spalten = {})
    {
        QStringList cols{"Abschnitt_ID", "Fach_ID"};
        QVariantList vals{abschnittId, fachId};
        // Names and values are appended in the same pass, so they stay paired. With
        // Wochenstunden=3 the lists end in "Wochenstunden" and 3.
        for (auto it = spalten.cbegin(); it != spalten.cend(); ++it) {
            cols << it.key();
            vals << it.value();
        }
        return fx().insert(QStringLiteral("SchuelerLeistungsdaten"), cols, vals);
    }
    int kurs(int sja, const QString &name, const QString &fortschreibung, int fachId,
             const QVariantMap &spalten = {})
    {
        QStringList cols{"Schuljahresabschnitts_ID",
                         "KurzBez",
                         "Fortschreibungsart",
                         "Fach_ID",
                         "KursartAllg",
                         "WochenStd"};
        // These defaults come first and extra columns are only appended, so `spalten` must not
        // name a column already listed here.
        QVariantList vals{sja, name, fortschreibung, fachId, "GK", 3};
        for (auto it = spalten.cbegin(); it != spalten.cend(); ++it) {
            cols << it.key();
            vals << it.value();
        }
        return fx().insert(QStringLiteral("Kurse"), cols, vals);
    }
    int anzahl(const QString &sql, const QVariantList &params = {}) { return fx().count(sql, params); }
    QVariant wert(const QString &sql, const QVariantList &params = {}) { return conn().scalar(sql, params); }
    // The subject rows of a section as "subject:column=value" texts, in ID order.
    int zeilenIn(int abschnittId)
    {
        return anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=?"),
                      {abschnittId});
    }

    int t231 = 0, t232 = 0, t241 = 0;
    QMap<QString, int> jg;
    int deutsch = 0, mathe = 0, englisch = 0, lehrerA = 0, lehrerB = 0, klasse232 = 0;
    QMap<int, QMap<int, int>> abschnitt;
};

} // namespace gruppentest

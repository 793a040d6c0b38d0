/*
 * Adds course kinds, sample grades, a warning and a few vocational rows to a school that already
 * has students, teachers and grades. writeCourseKindData runs one CourseKinds object, and the
 * school form alone decides which steps take place. General schools get the catalogue rows first,
 * then the grade rows that name those kinds, then the warning; the vocational college gets a
 * second section row, the warning and the trade names; other forms get nothing. Most steps look
 * for existing rows first, but the grade rows are inserted without such a check.
 */
#include "server/demo/laufbahndemo.h"

#include <algorithm>

#include <QDate>
#include <QDateTime>

#include "server/demo/demowriter.h"
#include "server/demo/schoolforms.h"

namespace ovrak::demo {

namespace {

// One course kind to add. The code serves as the key in both catalogue tables and in the grade
// rows; the name holds umlauts and is therefore decoded as UTF-8. The subject codes are separated
// by semicolons, and an empty list means the first free subject is taken.
struct Kursart
{
    const char *kuerzel;
    const char *bezeichnung;
    // subjects that suit the kind, in order of preference
    const char *faecher = "";
};

class CourseKinds : DemoWriter
{
public:
    CourseKinds(db::Connection &c, SchoolForm form, int term) : DemoWriter(c), m_form(form), m_term(term) {}

    void run()
    {
        QList<Kursart> arten;
        switch (m_form) {
        case SchoolForm::GY:
            arten = {{"WPII", "Wahlpflichtunterricht II", "IF;F;L;BI"},
                     {"FS3", "Dritte Fremdsprache", "F;L"},
                     {"ZUV", "Zusätzliche Unterrichtsveranstaltung", "LI;IF;MU"},
                     {"AGGT", "Arbeitsgemeinschaft", "MU;KU;IF;LI;CH;PH;BI"}};
            break;
        case SchoolForm::GE:
            arten = {{"WPII", "Wahlpflichtunterricht II", "IF;F;BI"},
                     {"ZUV", "Zusätzliche Unterrichtsveranstaltung", "LI;IF;MU"},
                     {"AGK", "Angleichungskurs", "CH;PH;BI"},
                     {"AGGT", "Arbeitsgemeinschaft", "MU;KU;IF;LI;CH;PH;BI"},
                     {"EGSN", "Ergänzungsstunden", "LI;IF;MU;KU"}};
            break;
        case SchoolForm::R:
        case SchoolForm::BA:
            arten = {{"ZUV", "Zusätzliche Unterrichtsveranstaltung", "IF;MU;KU"},
                     {"AGGT", "Arbeitsgemeinschaft", "MU;KU;IF;CH;PH;BI"}};
            break;
        case SchoolForm::BK:
            // The added row has WechselNr 1, and warnung() looks only at rows with WechselNr 0, so
            // the warning cannot land on it.
            zweiteZeile();
            warnung();
            weiblicheBerufe();
            return;
        default:
            return;
        }
        // All kinds are in the catalogue before noten() writes grade rows that refer to them by
        // code.
        for (const Kursart &k : arten)
            katalog(k);
        // noten() writes no grade below 3+, so warnung() can only pick a grade that was there
        // before.
        noten(arten);
        warnung();
    }

private:
    // Adds the kind as a general kind and as a course kind of the same code. A code already
    // present in EigeneSchule_Kursart is left alone together with its general kind, so a school's
    // own entry is not doubled.
    void katalog(const Kursart &k)
    {
        const QString krz = QString::fromLatin1(k.kuerzel);
        if (!rows(QStringLiteral("SELECT ID FROM EigeneSchule_Kursart WHERE Kursart=?"), {krz}).isEmpty())
            return;
        const qint64 allg = nextId("EigeneSchule_KursartAllg");
        // KursartASD takes the first two letters of the code: "WPII" gives "WP", "ZUV" gives "ZU".
        // The new ID doubles as the sort position.
        exec(QStringLiteral("INSERT INTO EigeneSchule_KursartAllg (ID, KursartAllg, Bezeichnung, KursartASD, "
                            "Sichtbar, Sortierung) VALUES (?, ?, ?, ?, '+', ?)"),
             {allg, krz, QString::fromUtf8(k.bezeichnung), krz.left(2), allg});
        const qint64 id = nextId("EigeneSchule_Kursart");
        exec(QStringLiteral("INSERT INTO EigeneSchule_Kursart (ID, Kursart, KursartAllg, Bezeichnung, Sichtbar, "
                            "Sortierung, Aenderbar) VALUES (?, ?, ?, ?, '+', ?, '-')"),
             {id, krz, krz, QString::fromUtf8(k.bezeichnung), id});
    }

    // The first two lower-school students of the term: one row of every kind, each in a subject the
    // student has no grade in yet, one that suits the kind where the school offers it.
    void noten(const QList<Kursart> &arten)
    {
        // Only rows with WechselNr 0 count here, so a student who changed class within the term is
        // not picked twice.
        const auto terme = rows(
            QStringLiteral("SELECT LA.ID FROM SchuelerLernabschnittsdaten LA, Schueler S WHERE "
                           "S.ID=LA.Schueler_ID AND LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 AND "
                           "S.Status=2 AND LA.ASDJahrgang IN ('05','06','07','08','09','10') ORDER BY S.ID LIMIT 2"),
            {m_term});
        const auto lehrer = rows(QStringLiteral("SELECT ID, Kuerzel FROM K_Lehrer WHERE Sichtbar='+' ORDER BY ID"));
        if (lehrer.isEmpty())
            return;
        const char *noten[] = {"2", "3", "1", "2-", "3+"};
        // Runs on across both students, so teachers and grades keep rotating. With four kinds the
        // first student gets 2, 3, 1 and 2-, and the second starts at n = 4 with 3+.
        int n = 0;
        for (const QVariantList &t : terme) {
            // The IS NOT NULL matters: a single NULL in the list would make NOT IN match no
            // subject at all.
            auto frei = rows(QStringLiteral("SELECT ID, FachKrz FROM EigeneSchule_Faecher WHERE Sichtbar='+' AND "
                                                  "ID NOT IN (SELECT Fach_ID FROM SchuelerLeistungsdaten WHERE "
                                                  "Abschnitt_ID=? AND Fach_ID IS NOT NULL) ORDER BY Sortierung, ID"),
                                   {t.value(0)});
            // Ends early when the student runs out of free subjects; the remaining kinds then get
            // no row.
            for (int i = 0; i < arten.size() && !frei.isEmpty(); ++i, ++n) {
                const QVariantList &l = lehrer.at(n % lehrer.size());
                const QString krz = QString::fromLatin1(arten[i].kuerzel);
                // Position 0, the first free subject in sort order, is the fallback when no
                // preferred subject is free. For ZUV with "LI;IF;MU", a school without LI whose IF
                // already went to WPII ends up with MU.
                qsizetype wahl = 0;
                for (const QString &f : QString::fromLatin1(arten[i].faecher).split(u';', Qt::SkipEmptyParts)) {
                    const auto it = std::find_if(frei.cbegin(), frei.cend(),
                                                 [&f](const QVariantList &z) { return z.value(1).toString() == f; });
                    if (it != frei.cend()) {
                        wahl = it - frei.cbegin();
                        break;
                    }
                }
                // Taking the subject out of the list keeps the next kind from using it again for
                // this student.
                const QVariant fach = frei.takeAt(wahl).value(0);
                exec(QStringLiteral("INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Fachlehrer_ID, "
                                    "Fachlehrer, Kursart, KursartAllg, NotenKrz, FehlStd, uFehlStd, AufZeugnis, "
                                    "Wochenstunden, Sortierung) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, '+', 2, ?)"),
                     {nextId("SchuelerLeistungsdaten"), t.value(0), fach, l.value(0), l.value(1), krz,
                      krz, QString::fromLatin1(noten[n % 5]), 900 + i});
            }
        }
    }

    // The female trade designation of each trade class ("Fachinformatiker/-in" → "Fachinformatikerin").
    void weiblicheBerufe()
    {
        // Fills only blank designations, so names entered by hand stay. "Technische/r
        // Assistent/-in" becomes "Technische Assistentin"; a designation with neither mark is
        // copied as it stands.
        for (const QVariantList &f : rows(QStringLiteral("SELECT ID, Bezeichnung FROM EigeneSchule_Fachklassen WHERE "
                                                         "Beschreibung_W IS NULL OR Beschreibung_W=''"))) {
            QString w = f.value(1).toString();
            w.replace(QStringLiteral("/-in"), QStringLiteral("in")).replace(QStringLiteral("/r "), QStringLiteral(" "));
            exec(QStringLiteral("UPDATE EigeneSchule_Fachklassen SET Beschreibung_W=? WHERE ID=?"), {w, f.value(0)});
        }
    }

    // A dated warning on the weakest grade of the first graded student of the term, unless the term
    // warns somebody already.
    void warnung()
    {
        const auto gewarnt = rows(QStringLiteral("SELECT LD.ID FROM SchuelerLeistungsdaten LD, SchuelerLernabschnittsdaten "
                                                 "LA WHERE LA.ID=LD.Abschnitt_ID AND LA.Schuljahresabschnitts_ID=? AND "
                                                 "LA.WechselNr=0 AND LD.Warnung='+'"),
                                  {m_term});
        if (!gewarnt.isEmpty())
            return;
        // The lowest student ID with a grade of 4- or worse supplies the row. With no such grade
        // in the term, nothing is warned and the method returns quietly.
        const auto zeile = rows(QStringLiteral("SELECT LD.ID FROM SchuelerLeistungsdaten LD, SchuelerLernabschnittsdaten LA "
                                               "WHERE LA.ID=LD.Abschnitt_ID AND LA.Schuljahresabschnitts_ID=? AND "
                                               "LA.WechselNr=0 AND LD.NotenKrz IN ('4-','5+','5','5-','6') ORDER BY "
                                               "LA.Schueler_ID, LD.NotenKrz DESC, LD.ID LIMIT 1"),
                                {m_term});
        const auto termin = rows(QStringLiteral("SELECT Jahr FROM Schuljahresabschnitte WHERE ID=?"), {m_term});
        if (zeile.isEmpty() || termin.isEmpty())
            return;
        // The date is 20 November of the Jahr stored with the term: a term with Jahr 2024 gives 20
        // November 2024 at midnight.
        exec(QStringLiteral("UPDATE SchuelerLeistungsdaten SET Warnung='+', Warndatum=? WHERE ID=?"),
             {QDateTime(QDate(termin.first().value(0).toInt(), 11, 20), QTime(0, 0)), zeile.first().value(0)});
    }

    // A vocational student who changed class in the term: an earlier, uncounted row beside the
    // current one.
    void zweiteZeile()
    {
        const auto erste = rows(QStringLiteral("SELECT LA.ID, LA.Schueler_ID FROM SchuelerLernabschnittsdaten LA, "
                                               "Schueler S WHERE S.ID=LA.Schueler_ID AND S.Status=2 AND "
                                               "LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 ORDER BY S.ID LIMIT 1"),
                                {m_term});
        if (erste.isEmpty())
            return;
        const QVariant schueler = erste.first().value(1);
        // A row with another WechselNr in this term means the student already has a second one, so
        // a repeat run adds nothing.
        if (!rows(QStringLiteral("SELECT ID FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=? AND "
                                 "Schuljahresabschnitts_ID=? AND WechselNr<>0"),
                  {schueler, m_term})
                 .isEmpty())
            return;
        // All values but the ID, WechselNr 1, the '-' valuation and the end date come from the
        // current row, the trade class included. The copy ends on the day it starts.
        exec(QStringLiteral("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, Jahr, "
                            "Abschnitt, WechselNr, Klassen_ID, Klasse, Jahrgang_ID, ASDJahrgang, ASDSchulgliederung, "
                            "PruefOrdnung, SemesterWertung, Hochrechnung, Fachklasse_ID, DatumVon, DatumBis) "
                            "SELECT ?, Schueler_ID, Schuljahresabschnitts_ID, Jahr, Abschnitt, 1, Klassen_ID, Klasse, "
                            "Jahrgang_ID, ASDJahrgang, ASDSchulgliederung, PruefOrdnung, '-', Hochrechnung, "
                            "Fachklasse_ID, DatumVon, DatumVon FROM SchuelerLernabschnittsdaten WHERE ID=?"),
             {nextId("SchuelerLernabschnittsdaten"), erste.first().value(0)});
    }

    SchoolForm m_form;
    int m_term;
};

} // namespace

void writeCourseKindData(db::Connection &c, SchoolForm form, int currentTerm)
{
    CourseKinds(c, form, currentTerm).run();
}

} // namespace ovrak::demo

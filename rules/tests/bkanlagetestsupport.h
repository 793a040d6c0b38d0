/*
 * Supplies a ready-made rule object for tests: faecher() fills the subject tables, the test sets
 * kennung and whatever other fields the rule reads, runs the rule, and then looks at the outcome
 * through schreibt(), meldet() and resets. The constructor fixes the pupil, section and year IDs,
 * so expected statements can contain constant numbers. Nothing in this class empties the writer or
 * resets, so results of several runs on one object pile up.
 */
#pragma once

// A vocational rule set on subject tables built in code, for the tests of the annex rules: the
// statements go to a recording writer, the resets are only recorded, the vocational class's
// identifier is answered by the test.

#include <QStringList>
#include <optional>
#include <vector>

#include "core/util/schoolfunctions.h"
#include "rules/bkpruefungsalgorithmus.h"
#include "rules/tests/pruefungsalgorithmus_testsupport.h"

namespace bkanlagetest {

using namespace rules;

// One subject row: code, previous grade, written flag and the examination grades (empty: not
// given, "999": marked but missing).
struct BkFach
{
    QString fach;
    QString note;
    QString schriftlich = QStringLiteral("-");
    QString schr = QString();
    QString abschl = QString();
    QString mdl = QString();
    QString kursart = QString();
    int gruppe = 0;
    int gewichtung = 1;
    int gewichtungFHR = 1;
    QString abschlBA = QString();
    QString schriftlichBA = QStringLiteral("-");
    QString prfGesamt = QString();
};

class BkAnlageAlgorithmus : public TBKPruefungsAlgorithmus
{
public:
    BkAnlageAlgorithmus() : TBKPruefungsAlgorithmus(nullptr)
    {
        // Members are constructed before this body runs, so the writer exists here; in the
        // initializer list, as an argument to the base, it would not yet.
        setWriter(&writer);
        setSchulform(QStringLiteral("BK"));
        FS_ID = 3;
        FA_ID = 7;
        FJahrgang_ID = 9;
        FAnzahlAbschnitte = fAbschnitt = 1;
        FBildungsGang = QStringLiteral("A");
        fNameDone = fPrfOrdDone = true;
        FFachPraktAnteilAusr = true;
        FIst_BK = true;
        fPruefOrdnung = QStringLiteral("APO-BK-15/B");
    }

    void BKErgebnisseZuruecksetzen(int) override { resets << QStringLiteral("Ergebnisse"); }
    void MuendlichePruefungenZuruecksetzen() override { resets << QStringLiteral("Muendlich"); }
    bool FachklasseKennungInListe(const QString &Liste) override
    {
        // Compares whole entries between semicolons: "12" is found in "112;12" but not in "112".
        // An empty kennung matches nothing, even if the list has an empty entry.
        return !kennung.isEmpty() && Liste.split(QLatin1Char(';')).contains(kennung);
    }

    static std::optional<double> note(const QString &t)
    {
        if (t.isEmpty())
            return std::nullopt;
        return t == QLatin1String("999") ? 999.0 : NoteAlsZahl(t, QString());
    }
    static std::optional<int> ganz(const QString &t)
    {
        // An absent grade stays absent instead of turning into 0. The conversion cuts off
        // decimals, and 999 passes through as 999.
        const std::optional<double> n = note(t);
        return n ? std::optional<int>(int(*n)) : std::nullopt;
    }

    // Replaces the previous tables. Each row goes into both fC0 and fCS with the same ID, while
    // fC1 and fC2 are left empty.
    void faecher(const std::vector<BkFach> &liste)
    {
        fC0.Leeren();
        fC1.Leeren();
        fC2.Leeren();
        fCS.Leeren();
        for (const BkFach &f : liste) {
            TFachZeile z;
            // fMaxID is not reset between calls, so a second table gets new IDs. Fach_ID follows
            // from the ID (ID 4 gives 104); tests should look it up with fachId().
            z.ID = ++fMaxID;
            z.Fach_ID = 100 + z.ID;
            z.Fach = z.FachKrz = z.FachIntern = f.fach;
            z.Fachname = f.fach == QLatin1String("D")   ? QStringLiteral("Deutsch")
                         : f.fach == QLatin1String("M") ? QStringLiteral("Mathematik")
                         : f.fach == QLatin1String("E") ? QStringLiteral("Englisch")
                                                        : f.fach;
            z.Kursart = f.kursart;
            z.NoteKrz = f.note;
            z.Note = note(f.note);
            z.IstSchriftlich = f.schriftlich;
            z.IstSchriftlichBA = f.schriftlichBA;
            z.NoteSchr = note(f.schr);
            z.NoteMdl = note(f.mdl);
            z.NoteAbschl = ganz(f.abschl);
            z.NoteAbschlBA = ganz(f.abschlBA);
            z.NotePrfGesamt = note(f.prfGesamt);
            z.Fachgruppe_ID = f.gruppe;
            z.Gewichtung = f.gewichtung;
            z.GewichtungFHR = f.gewichtungFHR;
            z.Prf10Fach = QStringLiteral("-");
            fC0.Anhaengen(z);
            fCS.Anhaengen(z);
        }
    }

    // The statements as "SQL | value, value".
    QStringList anweisungen() const
    {
        QStringList out;
        for (const auto &a : writer.Anweisungen) {
            QStringList werte;
            for (const QVariant &v : a.params)
                werte << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << a.sql + QStringLiteral(" | ") + werte.join(QStringLiteral(", "));
        }
        return out;
    }
    bool schreibt(const QString &teil) const
    {
        for (const QString &a : anweisungen())
            if (a.contains(teil))
                return true;
        return false;
    }
    bool meldet(const QString &text) const { return slMsg.contains(text); }
    // Takes the first row of fCS with this code, so a duplicate subject is never reached; 0 means
    // that the subject is not in the table.
    int fachId(const QString &fach) const
    {
        for (const auto &z : fCS)
            if (z.Fach == fach)
                return z.Fach_ID;
        return 0;
    }

    TAufzeichnenderPruefWriter writer;
    QStringList resets;
    QString kennung;
};

} // namespace bkanlagetest

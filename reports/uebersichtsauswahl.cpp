// Grade-level rules of the report data module (year number, codes and stage of a grade level)
// and the selection of the grade levels that the career overviews cover.

#include <QStringList>

#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "reports/dmreports.h"
#include "reports/druckoptionen.h"
#include "reports/rechenfelder.h"

namespace {

// the store's key as it is: looking it up makes no lower-case copy per row
const QString JG = QStringLiteral("qryjahrgaenge");

} // namespace

// Turns a grade code into a year number. EF, Q1 and Q2 come first because the general rule would
// read the character after the E of "EF" and end at 0. Elsewhere an E in first or second place is
// dropped: "E1" and "1E" both give 1, while "05" gives 5. Text that is no number yields 0.
int TdmReports::JahrgangsZahl(const QString &asd, const QString &gliederung) const
{
    // eight-year grammar school: the upper school starts a year earlier
    const bool g8 = (FSchulform == u"GY" && gliederung == u"GY8") ||
                    (FSchulform == u"BA" && gliederung.startsWith(QLatin1String("GY")));
    // The tests below read the characters at positions 0 and 1, so shorter codes must leave here.
    if (asd.size() < 2)
        return 0;
    // With FAltesJahrgangsverfahren set, even an eight-year school counts the later years: EF is
    // then 11 instead of 10.
    const bool frueher = g8 && !FAltesJahrgangsverfahren;
    if (asd == u"EF")
        return frueher ? 10 : 11;
    if (asd == u"Q1")
        return frueher ? 11 : 12;
    if (asd == u"Q2")
        return frueher ? 12 : 13;
    QString t = asd;
    if (asd.at(0) == QLatin1Char('E'))
        t = asd.mid(1, 1);
    else if (asd.at(1) == QLatin1Char('E'))
        t = asd.left(1);
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? n : 0;
}

// An empty code gives 0, the same value JahrgangsZahl returns for a code it cannot read.
int TdmReports::JahrgangsZahlZuID(int id, const QString &gliederung)
{
    const QString asd = ASDJahrgangZuJahrgang(id);
    return asd.isEmpty() ? 0 : JahrgangsZahl(asd, gliederung);
}

QString TdmReports::InternKrzZuJahrgang(int id)
{
    return m_nachschlagen->textL(QueryByName(JG), "ID", id, "InternKrz");
}

QString TdmReports::ASDJahrgangZuJahrgang(int id)
{
    return m_nachschlagen->textL(QueryByName(JG), "ID", id, "ASDJahrgang");
}

QString TdmReports::SGLZuJahrgang(int id)
{
    return m_nachschlagen->textL(QueryByName(JG), "ID", id, "SGL");
}

// Builds the stage cut to five characters, an underscore and a part number. With FEndAb 4, "SII-1"
// gives "SII-1_1" for abschnitt 1 or 2 and "SII-1_2" for later ones; otherwise abschnitt itself is
// the part.
QString TdmReports::SekStufenCode(int id, int abschnitt)
{
    db::Query *q = QueryByName(JG);
    // Looking the ID up by itself tells a missing row from a row whose SekStufe is empty.
    if (m_nachschlagen->textL(q, "ID", id, "ID").isEmpty())
        return QString();
    const QString stufe = m_nachschlagen->textL(q, "ID", id, "SekStufe");
    QString teil;
    // The letter is sought in the whole stage before the cut, and it outranks abschnitt; "a" wins
    // if both letters occur.
    if (stufe.contains(QLatin1Char('a'), Qt::CaseInsensitive))
        teil = QStringLiteral("1");
    else if (stufe.contains(QLatin1Char('b'), Qt::CaseInsensitive))
        teil = QStringLiteral("2");
    else if (FEndAb == 4)
        teil = abschnitt <= 2 ? QStringLiteral("1") : QStringLiteral("2");
    else
        teil = QString::number(abschnitt);
    return stufe.left(5) + QLatin1Char('_') + teil;
}

// Compares prefixes, so a code from SekStufenCode such as "SII-1_2" passes too.
bool TdmReports::IstOberstufenCode(const QString &code)
{
    for (const char *p : {"sii-1", "sii-2", "sii-3"})
        if (code.startsWith(QLatin1String(p), Qt::CaseInsensitive))
            return true;
    return false;
}

void TdmReports::SetUebersicht(bool on)
{
    FUebersicht = on;
    FMitLernAbschnitten = on;
    db::Query *s = qrySchueler();
    // Both flags are already set at this point, even if the student query is closed; just the
    // cursor move is skipped.
    if (!on || !s || !s->isActive())
        return;
    if (reports::DruckOptionen().SchuelerMenge != reports::smEinzel)
        s->first();
    else if (CurrentStudentId)
        DatensatzZeigeRPositionieren(CurrentStudentId());
}

// The result says whether grade levels were found, not whether the overview is on. The selection
// is replaced even when value is false.
bool TdmReports::SetUebersichtEx(bool value, const QString &liste)
{
    const bool gefunden = SetUebersichtJG_IDs(liste.isEmpty() ? InitJahrgaenge(false) : liste);
    SetUebersicht(value);
    return gefunden;
}

bool TdmReports::SetUebersichtJG(int von, int bis)
{
    FStArtJG = von;
    FEndJG = bis;
    return SetUebersichtJG_IDs(ASDJahrgaengeZwischen(von, bis));
}

// Expects ASDJahrgang codes, despite the name, and stores the matching row IDs as a
// comma-separated list. An empty stored list stands for all levels.
bool TdmReports::SetUebersichtJG_IDs(const QString &liste)
{
    FUebersichtJG_IDs.clear();
    if (liste.trimmed().isEmpty()) {
        // all grade levels again: the term queries must drop the old selection
        AbschnittsAbfragenDefinieren();
        return false;
    }
    QStringList codes;
    for (const QString &item : liste.split(QLatin1Char(',')))
        codes.append(item.trimmed());
    QStringList ids;
    db::Query *q = QueryByName(JG);
    if (openQuery(q)) {
        const int idIx = q->fieldIndex(QStringLiteral("ID"));
        const int asdIx = q->fieldIndex(QStringLiteral("ASDJahrgang"));
        for (int r = 0; idIx >= 0 && asdIx >= 0 && r < q->recordCount(); ++r) {
            const QString asd = q->rowValue(r, asdIx).toString();
            const QString id = QString::number(q->rowValue(r, idIx).toLongLong());
            // A list such as "EF," leaves an empty code, which would otherwise match rows without
            // an ASDJahrgang.
            if (!asd.isEmpty() && codes.contains(asd, Qt::CaseInsensitive) && !ids.contains(id))
                ids.append(id);
        }
    }
    if (ids.isEmpty()) {
        util::MessageDialog(
            QStringLiteral(
                "Es konnten keine Jahrgänge ermittelt werden, es werden daher alle Jahrgänge verwendet"),
            util::mtWarning, util::mbOK);
    }
    FUebersichtJG_IDs = ids.join(QLatin1Char(','));
    // Runs after the new list is stored, so that the term queries are defined with it.
    AbschnittsAbfragenDefinieren();
    return !ids.isEmpty();
}

// Selects by prefix: "SII" takes rows with "SII-1" as well as "SII-2".
bool TdmReports::SetUebersichtJG_Stufen(const QString &liste)
{
    QStringList stufen;
    for (const QString &item : liste.split(QLatin1Char(','), Qt::SkipEmptyParts))
        stufen.append(item.trimmed());
    QStringList ids;
    db::Query *q = QueryByName(JG);
    if (openQuery(q)) {
        const int idIx = q->fieldIndex(QStringLiteral("ID"));
        const int stIx = q->fieldIndex(QStringLiteral("SekStufe"));
        for (int r = 0; idIx >= 0 && stIx >= 0 && r < q->recordCount(); ++r) {
            const QString stufe = q->rowValue(r, stIx).toString();
            // An item of blanks survives SkipEmptyParts and is empty after trimming; as a prefix
            // it would match every row.
            for (const QString &s : std::as_const(stufen))
                if (!s.isEmpty() && stufe.startsWith(s, Qt::CaseInsensitive))
                    ids.append(QString::number(q->rowValue(r, idIx).toLongLong()));
        }
    }
    FUebersichtJG_IDs = ids.join(QLatin1Char(','));
    AbschnittsAbfragenDefinieren();
    return false;
}

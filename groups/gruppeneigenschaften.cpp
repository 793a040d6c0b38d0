/*
 * Answers questions about a list of students from the distinct values collected for it, and
 * derives stage texts and ribbon entries. The basic test asks whether a list holds exactly one
 * entry with a given text, so a mixed or empty selection fails it. The larger tests build on it:
 * the ribbon entries ask the Abitur, BK and ZP10 tests, which go down to the single-entry checks.
 * Nothing is stored here; results depend on the parameters alone.
 */
#include "groups/gruppeneigenschaften.h"

namespace groups {

namespace {

bool bkOderSb(TSchulForm sf)
{
    return sf == sfBK || sf == sfSB;
}

// A test over a list holds only when the list has exactly one entry.
bool einzig(const QStringList &liste, const QString &text)
{
    return liste.size() == 1 && liste.first() == text;
}

} // namespace

void EinmalAnfuegen(QStringList &liste, const QString &text)
{
    if (!liste.contains(text))
        liste << text;
}

QString StufeFuerFehlstunden(TSchulForm sf, const QString &stufe)
{
    if (bkOderSb(sf))
        return stufe == QLatin1String("SII-BK") ? QStringLiteral("SI") : QStringLiteral("SII");
    return stufe == QLatin1String("SI") || stufe == QLatin1String("Pr") ? QStringLiteral("SI")
                                                                        : QStringLiteral("SII");
}

QString StufeFuerZeile(TSchulForm sf, int anzJgsJahr, const QString &jahrgangsStufe, bool jahrgangGefunden)
{
    if (!jahrgangGefunden)
        return QStringLiteral("SI");
    // Trimmed before the cut, so that leading blanks use up none of the five or six characters: at
    // one grade level per year " SII-3a" gives "SII-3".
    const QString stufe = jahrgangsStufe.trimmed();
    return stufe.left(sf == sfWB || anzJgsJahr == 2 ? 6 : 5);
}

bool IstASDJahrgang(const TGruppenEigenschaften &e, const QString &asdjg)
{
    return einzig(e.ASDJahrgaenge, asdjg);
}

bool IstKAoAJahrgang(const TGruppenEigenschaften &e, const TSchulRahmen &r)
{
    // Calling an empty std::function would throw, so it is tested first; without it no grade level
    // counts as KAoA.
    return e.ASDJahrgaenge.size() == 1 && r.kaoaJahrgang && r.kaoaJahrgang(e.ASDJahrgaenge.first());
}

bool IstSekStufe(const TGruppenEigenschaften &e, const QString &sek)
{
    return einzig(e.SekStufen, sek);
}

bool IstGliederung(const TGruppenEigenschaften &e, const QString &sgl)
{
    return einzig(e.Gliederungen, sgl);
}

bool IstZP10Jahrgang(const TGruppenEigenschaften &e, const TSchulRahmen &r)
{
    const bool jahrgang =
        r.sf == sfWB ? IstASDJahrgang(e, QStringLiteral("S4")) && IstGliederung(e, QStringLiteral("R02"))
                     : IstASDJahrgang(e, QStringLiteral("10"));
    // Holds only in the last section of the school year: with two sections, section 1 gives false
    // even for a pure grade 10.
    return jahrgang && r.aktAbschnitt == r.anzahlAbschnitte;
}

bool IstFHRJahrgang(const TGruppenEigenschaften &e, const TSchulRahmen &r)
{
    if (r.anzJgsJahr == 2) {
        // Each try needs the whole list to be that one stage: "SII-2a" alone passes, "SII-2a"
        // together with "SII-2b" does not.
        for (const char *s : {"SII-2a", "SII-2b", "SII-3a", "SII-3b"})
            if (IstSekStufe(e, QString::fromLatin1(s)))
                return true;
        return false;
    }
    return IstSekStufe(e, QStringLiteral("SII-2")) || IstSekStufe(e, QStringLiteral("SII-3"));
}

bool IstAbiJahrgang(const TGruppenEigenschaften &e, const TSchulRahmen &r)
{
    if (bkOderSb(r.sf))
        return IstFHRJahrgang(e, r);
    return IstSekStufe(e, r.anzJgsJahr == 2 ? QStringLiteral("SII-3b") : QStringLiteral("SII-3"));
}

bool IstBKAbschluss(const TGruppenEigenschaften &e, const TSchulRahmen &r)
{
    if (!bkOderSb(r.sf))
        return false;
    if (e.Jahrgang_IDs.size() == 1 && e.Gliederungen.size() == 1)
        return true;
    // Two branches pass only as this pair, in either order; the number of grade levels is not
    // looked at.
    return e.Gliederungen.size() == 2 && e.Gliederungen.contains(QStringLiteral("C06")) &&
           e.Gliederungen.contains(QStringLiteral("C08"));
}

bool MitLoeschmarkierung(const TGruppenEigenschaften &e)
{
    return einzig(e.DelStati, QStringLiteral("+"));
}

TRibbonGruppenEintraege RibbonGruppenEintraege(const TGruppenEigenschaften &e, const TSchulRahmen &r,
                                               bool abiGruppenprozesseGesperrt)
{
    TRibbonGruppenEintraege t;
    t.abiturSichtbar = IstAbiJahrgang(e, r) && !abiGruppenprozesseGesperrt;
    if (bkOderSb(r.sf)) {
        t.bkSichtbar = IstBKAbschluss(e, r);
    } else if (r.sf == sfG) {
        t.bkSichtbar = false;
    } else {
        t.bkSichtbar = IstZP10Jahrgang(e, r);
        t.bkCaption =
            r.sf == sfWB ? QStringLiteral("Zentrale Prüfungen") : QStringLiteral("Zentrale Prüfungen Jg. 10");
    }
    return t;
}

} // namespace groups

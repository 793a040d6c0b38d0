/*
 * Matches a company against known addresses by postcode, optionally by branch, and by how far the
 * beginnings of name and telephone number agree. Add stores an address in reduced form, and
 * AdressID_Ermitteln reduces the searched values with the same helpers, so both sides compare
 * alike. MitBranche and the two thresholds are read at search time and must be set before it.
 */
#include "exchange/betriebsliste.h"

#include <QLocale>

void TBetriebsListe::Reset()
{
    FAdressen.clear();
    FKandidaten.clear();
}

QString TBetriebsListe::NameNormalisieren(const QString &name)
{
    // "AG" is cut out of words too ("Verlag" -> "Verl"); the blanks go last and join the words.
    static const QStringList weg = {QStringLiteral("GmbH"), QStringLiteral("Co."), QStringLiteral("KG"),
                                    QStringLiteral("AG"),   QStringLiteral(" u."), QStringLiteral(" und "),
                                    QStringLiteral("&"),    QStringLiteral("."),   QStringLiteral(" ")};
    QString n = name;
    // "Müller & Söhne GmbH" loses "GmbH", "&" and the blanks, and the steps below turn
    // "MüllerSöhne" into "muellersoehne".
    for (const QString &w : weg)
        n = n.remove(w, Qt::CaseInsensitive).trimmed();
    n = QLocale(QLocale::German).toLower(n);
    n.replace(QStringLiteral("ä"), QStringLiteral("ae"));
    n.replace(QStringLiteral("ö"), QStringLiteral("oe"));
    n.replace(QStringLiteral("ü"), QStringLiteral("ue"));
    n.replace(QStringLiteral("ß"), QStringLiteral("ss"));
    return n;
}

QString TBetriebsListe::TelefonReduzieren(const QString &telefon)
{
    QString t;
    // "0221/12-34" becomes "02211234"; a comma survives.
    for (const QChar c : telefon)
        if ((c >= u'0' && c <= u'9') || c == u',')
            t += c;
    return t;
}

int TBetriebsListe::Score(const QString &a, const QString &b)
{
    // Comes before the comparison, so that two empty values score 0 and not 100.
    if (a.isEmpty())
        return 0;
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return 100;
    if (b.isEmpty())
        return 0;
    const QString la = a.toLower(), lb = b.toLower();
    const int n = int(qMin(la.size(), lb.size()));
    int i = 0;
    while (i < n && la.at(i) == lb.at(i))
        ++i;
    // The length of the common beginning: "mueller" against "muellersoehne" gives 7.
    return i;
}

void TBetriebsListe::Add(int adr_id, const QString &name_1, const QString &tel_nr, const QString &branche,
                         const QString &plz)
{
    TBetriebInfo b;
    b.Adress_ID = adr_id;
    b.Name1 = NameNormalisieren(name_1);
    b.TelNr = TelefonReduzieren(tel_nr);
    if (b.TelNr.size() < 4)
        b.TelNr.clear();
    b.Branche = branche;
    b.PLZ = plz;
    FAdressen.append(b);
}

int TBetriebsListe::AdressID_Ermitteln(const QString &name1, const QString &tel_nr, const QString &branche,
                                       const QString &plz)
{
    FKandidaten.clear();
    const QString name = NameNormalisieren(name1);
    const QString tel = TelefonReduzieren(tel_nr);
    for (const TBetriebInfo &b : FAdressen) {
        // The postcode is a must: an empty one on either side rules the address out.
        if (b.PLZ.isEmpty() || plz.isEmpty() || b.PLZ != plz)
            continue;
        if (MitBranche && b.Branche != branche)
            continue;
        int sn = Score(name, b.Name1);
        int st = Score(tel, b.TelNr);
        if (sn < AnzahlZeichenName && st < AnzahlZeichenTelNr)
            continue;
        // One value at its threshold is enough to stay in; the weaker one must not add to the sum.
        if (sn < AnzahlZeichenName)
            sn = 0;
        if (st < AnzahlZeichenTelNr)
            st = 0;
        FKandidaten.append({b.Adress_ID, sn, st});
    }
    // Only a strictly greater sum replaces the best, so the first of equal candidates wins and a
    // sum of 0 leaves -1.
    int beste = -1, summe = 0;
    for (const Kandidat &k : FKandidaten)
        if (k.ScoreName + k.ScoreTelNr > summe) {
            summe = k.ScoreName + k.ScoreTelNr;
            beste = k.Adress_ID;
        }
    return beste;
}

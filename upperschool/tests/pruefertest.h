/*
 * Builds students in memory and feeds them to a TAbiturBelegPruefer, so that rules can be tested
 * without a database. fach() makes the subject rows, and gyGrund() and wbGrund() combine them into
 * students without errors. A test then typically spoils one detail, through finde() or entferne(),
 * and passes the student to laden(), which must run before the checker is asked for a result.
 */
#pragma once

// Students built in code for the checker tests: one call per subject row.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "upperschool/abiturbelegpruefer.h"

namespace upperschool::test {

// kinds: six words for EF.1 .. Q2.2, "-" for no course; Q courses get 10 points unless pts is given.
inline TFachDaten fach(const QString &krz, const QString &stat, const QString &gruppe, const QString &kinds,
                       int abi = 0, const QString &pts = QString())
{
    TFachDaten d;
    // Derived from the short name, so the same krz gives the same ID, in the range 1 to 100000 and
    // never 0.
    d.fach_id = qHash(krz) % 100000 + 1;
    d.internkrz = krz;
    d.statkrz = stat;
    d.fachname = krz;
    d.fachgruppe = gruppe;
    d.fsprache = gruppe == QLatin1String("FS") ? QStringLiteral("+") : QStringLiteral("-");
    d.abifach = abi;
    const QStringList k = kinds.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList p = pts.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The term index starts at 1, so ka[1] is EF.1 and ka[6] is Q2.2. Missing words leave the
    // later terms empty.
    for (int n = 1; n <= 6 && n <= k.size(); ++n) {
        d.ka[n] = k.at(n - 1) == QLatin1String("-") ? QString() : k.at(n - 1);
        // Points are set from Q1.1 on, but pts is counted from EF.1 and needs two filler words: "-
        // - 12 11 10 09" gives pkt[3] = "12". Terms beyond the end of pts get 10.
        if (n >= 3 && !d.ka[n].isEmpty())
            d.pkt[n] = p.size() >= n ? p.at(n - 1) : QStringLiteral("10");
    }
    return d;
}

// The defaults describe a Gymnasium student; wbGrund() overrides those that differ.
struct Schueler
{
    std::vector<TFachDaten> faecher;
    QString po = QStringLiteral("APO-GOSt(C)10/G9");
    bool fs2Manuell = false;
    QString sprFaecher567 = QStringLiteral("E;F");
    QString sprFaecher89;
    QString zweig = QStringLiteral("-");
    bool spp = false;
    QChar bll = QLatin1Char('K');
    // Returns null for an unknown krz. The pointer goes into the vector, so adding or removing
    // subjects can make it invalid.
    TFachDaten *finde(const QString &krz)
    {
        for (TFachDaten &d : faecher)
            if (d.internkrz == krz)
                return &d;
        return nullptr;
    }
    void entferne(const QString &krz)
    {
        std::erase_if(faecher, [&](const TFachDaten &d) { return d.internkrz == krz; });
    }
};

inline void laden(TAbiturBelegPruefer &p, const Schueler &s, bool fuerAbitur = true)
{
    p.setFuerAbitur(fuerAbitur);
    p.Initialisieren(s.bll, 0);
    p.setPruefungsOrdnung(s.po);
    for (const TFachDaten &d : s.faecher)
        p.FachHinzu(d);
    // Here "E;F" is fixed for every student; only the later language arguments come from s.
    p.SetzeSchuelerdaten(1, s.fs2Manuell, QStringLiteral("E;F"), QString(), QString(), s.sprFaecher567,
                         s.sprFaecher89, s.zweig, s.spp, false, QString());
}

// A Gymnasium student who breaks no rule (only the information of a science focus).
inline Schueler gyGrund()
{
    Schueler s;
    auto add = [&](TFachDaten d) { s.faecher.push_back(std::move(d)); };
    add(fach("D", "D", "D", "GKS GKS LK LK LK LK", 1));
    TFachDaten e = fach("E", "E", "FS", "GKS GKS LK LK LK LK", 2);
    e.beginn_jg = QStringLiteral("05");
    add(e);
    TFachDaten f = fach("F", "F6", "FS", "GKS GKS - - - -");
    f.beginn_jg = QStringLiteral("06");
    add(f);
    add(fach("M", "M", "M", "GKS GKS GKS GKS GKS GKS", 3));
    add(fach("GE", "GE", "GS", "GKS GKS GKS GKS GKS GKM", 4));
    add(fach("BI", "BI", "NW", "GKS GKS GKS GKS GKS GKM"));
    add(fach("CH", "CH", "NW", "GKM GKM GKM GKM GKM GKM"));
    add(fach("KU", "KU", "MS", "GKM GKM GKM GKM - -"));
    add(fach("SW", "SW", "GS", "GKM GKM GKM GKM GKM GKM"));
    add(fach("KR", "KR", "RE", "GKM GKM GKM GKM GKM GKM"));
    add(fach("SP", "SP", "SP", "GKM GKM GKM GKM GKM GKM"));
    add(fach("PL", "PL", "GS", "- - - - GKM GKM"));
    return s;
}

// A college student ("APO-WBK10-KL") who breaks no rule.
inline Schueler wbGrund()
{
    Schueler s;
    s.po = QStringLiteral("APO-WBK10-KL");
    s.sprFaecher567.clear();
    // Writes w only into Q terms with a course. BI with 3 gets w[3] = w[4] = 3 and w[5] = w[6] =
    // 0, as it ends after Q1.2.
    auto add = [&](TFachDaten d, int w = 0) {
        for (int n = 3; n <= 6; ++n)
            d.w[n] = d.ka[n].isEmpty() ? 0 : w;
        s.faecher.push_back(std::move(d));
    };
    add(fach("D", "D", "D", "GKS GKS LK LK LK LK", 1));
    TFachDaten e = fach("E", "E", "FS", "GKS GKS LK LK LK LK", 2);
    e.beginn_jg = QStringLiteral("05");
    e.sprfolge = QStringLiteral("1");
    add(e);
    TFachDaten f = fach("F", "F", "FS", "GKS GKS GKS GKS GKS GKS");
    f.beginn_jg = QStringLiteral("11");
    f.sprfolge = QStringLiteral("N");
    add(f, 4);
    add(fach("M", "M", "M", "GKS GKS GKS GKS GKS GKS", 3));
    add(fach("GW", "GW", "GS", "GKS GKS GKS GKS GKS GKM", 4), 4);
    add(fach("BI", "BI", "NW", "GKM GKM GKM GKM - -"), 3);
    add(fach("PH", "PH", "NW", "GKM GKM GKM GKM GKM GKM"), 4);
    add(fach("KU", "KU", "MS", "GKM GKM GKM GKM GKM GKM"), 4);
    return s;
}

} // namespace upperschool::test

/*
 * Writes one language of the student's sequence to SchuelerSprachenfolge, as an insert, an update
 * or a delete per permitted student. SprachenfolgeZuweisen runs the input check itself and then
 * builds the statement for the chosen mode. It hands ueberSchueler a lambda that binds the
 * student's key and returns an empty text on success or the database's error text. Column names
 * come from literals in the code, while the input reaches the database as bound values.
 */
#include "groups/grids/sprachenfolgezuweisen.h"

#include "core/db/connection.h"
#include "groups/gruppenlauf.h"

namespace groups {

QStringList SprachJahrgaenge(TSchulForm sf)
{
    QStringList jg{QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("07"),
                   QStringLiteral("08"), QStringLiteral("09"), QStringLiteral("10"),
                   QStringLiteral("EF"), QStringLiteral("Q1"), QStringLiteral("Q2")};
    if (sf == sfWB || sf == sfBK)
        jg << QStringLiteral("01");
    return jg;
}

const QStringList &Referenzniveaus()
{
    // Built once and returned by reference, so callers may keep the reference. The empty first
    // entry stands for no choice and leaves Referenzniveau out of the statement, whereas "--" is
    // written like any other level.
    static const QStringList n{QString(),
                               QStringLiteral("B2/C1"),
                               QStringLiteral("B2"),
                               QStringLiteral("B1/B2"),
                               QStringLiteral("B1"),
                               QStringLiteral("A2/B1"),
                               QStringLiteral("A2+"),
                               QStringLiteral("A2"),
                               QStringLiteral("A1/A2"),
                               QStringLiteral("A1+"),
                               QStringLiteral("A1"),
                               QStringLiteral("--")};
    return n;
}

const QStringList &SprachModi()
{
    // The order follows the values 0, 1 and 2 of TSprachModus, so a position in this list is also
    // the mode's number. Change both together.
    static const QStringList m{QStringLiteral("Neueintrag"), QStringLiteral("Aktualisierung"),
                               QStringLiteral("Löschen")};
    return m;
}

QString SprachEingabePruefen(const TSprachEingabe &e)
{
    if (e.Modus == TSprachModus::Keiner)
        return QStringLiteral("Bitte wählen Sie einen Modus aus");
    if (e.Sprache.isEmpty())
        return QStringLiteral("Keine Sprache gewählt");
    // Only a new row needs a starting grade and a sequence number. An update takes empty boxes as
    // "leave unchanged", and a delete finds its row by student and language alone.
    if (e.Modus == TSprachModus::Neueintrag) {
        if (e.JgVon.isEmpty())
            return QStringLiteral("Keine Anfangs-Jahrgang gesetzt");
        if (e.Folge.isEmpty())
            return QStringLiteral("Keine Reihenfolge gesetzt");
    }
    return QString();
}

QStringList SprachAktualisierungTeile(const TSprachEingabe &e, QVariantList &werte)
{
    QStringList teile;
    // Adds column and value in one step, so the nth placeholder belongs to the nth value. Folge
    // "3" with AbschnBis 2 gives "ReihenfolgeNr=?" and "AbschnittBis=?" with the values 3 and 2.
    auto setze = [&](const char *spalte, const QVariant &wert) {
        teile << QLatin1String(spalte) + QStringLiteral("=?");
        werte << wert;
    };
    if (!e.Folge.isEmpty())
        setze("ReihenfolgeNr", e.Folge.toInt());
    if (!e.JgVon.isEmpty())
        setze("ASDJahrgangVon", e.JgVon);
    if (e.AbschnVon > 0)
        setze("AbschnittVon", e.AbschnVon);
    if (!e.JgBis.isEmpty())
        setze("ASDJahrgangBis", e.JgBis);
    if (e.AbschnBis > 0)
        setze("AbschnittBis", e.AbschnBis);
    if (!e.Niveau.isEmpty())
        setze("Referenzniveau", e.Niveau);
    return teile;
}

TLaufErgebnis SprachenfolgeZuweisen(TGruppenAufruf &aufruf, const TSprachEingabe &e)
{
    if (!SprachEingabePruefen(e).isEmpty())
        return {};
    db::Connection &con = aufruf.lauf.connection();
    switch (e.Modus) {
    case TSprachModus::Neueintrag: {
        QStringList spalten{QStringLiteral("Schueler_ID"), QStringLiteral("Sprache"),
                            QStringLiteral("ASDJahrgangVon"), QStringLiteral("ReihenfolgeNr")};
        // Holds the values for the columns after Schueler_ID, in the same order. An optional
        // column below must therefore extend both lists together.
        QVariantList basis{e.Sprache, e.JgVon, e.Folge.toInt()};
        if (!e.JgBis.isEmpty()) {
            spalten << QStringLiteral("ASDJahrgangBis");
            basis << e.JgBis;
        }
        if (e.AbschnVon > 0) {
            spalten << QStringLiteral("AbschnittVon");
            basis << e.AbschnVon;
        }
        if (e.AbschnBis > 0) {
            spalten << QStringLiteral("AbschnittBis");
            basis << e.AbschnBis;
        }
        if (!e.Niveau.isEmpty()) {
            spalten << QStringLiteral("Referenzniveau");
            basis << e.Niveau;
        }
        // Placeholders are counted from the columns: the four fixed ones plus ASDJahrgangBis give
        // "?,?,?,?,?".
        const QString sql = QStringLiteral("insert into SchuelerSprachenfolge (%1) values (%2)")
                                .arg(spalten.join(QLatin1Char(',')),
                                     QStringList(spalten.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        return aufruf.lauf.ueberSchueler(aufruf.erlaubteLD, [&](qint64 s) -> QString {
            QVariantList werte{s};
            werte << basis;
            return con.execute(sql, werte) ? QString() : con.lastErrorText();
        });
    }
    case TSprachModus::Aktualisierung: {
        QVariantList basis;
        const QStringList teile = SprachAktualisierungTeile(e, basis);
        // Without a filled box the SET list would be empty and the SQL invalid, so no student is
        // visited.
        if (teile.isEmpty())
            return {};
        const QString sql =
            QStringLiteral("update SchuelerSprachenfolge set %1 where Schueler_ID=? and Sprache=?")
                .arg(teile.join(QLatin1Char(',')));
        return aufruf.lauf.ueberSchueler(aufruf.erlaubteLD, [&](qint64 s) -> QString {
            // Each student starts from a fresh copy of the SET values; key and language follow
            // because the WHERE placeholders come last.
            QVariantList werte = basis;
            werte << s << e.Sprache;
            return con.execute(sql, werte) ? QString() : con.lastErrorText();
        });
    }
    case TSprachModus::Loeschen:
        return aufruf.lauf.ueberSchueler(aufruf.erlaubteLD, [&](qint64 s) -> QString {
            return con.execute(
                       QStringLiteral("delete from SchuelerSprachenfolge where Schueler_ID=? and Sprache=?"),
                       {s, e.Sprache})
                       ? QString()
                       : con.lastErrorText();
        });
    case TSprachModus::Keiner:
        break;
    }
    return {};
}

} // namespace groups

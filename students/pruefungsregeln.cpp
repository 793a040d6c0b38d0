/*
 * Finds, loads and evaluates the examination rules and writes the resulting qualification. A
 * formula rule goes from the table of rule texts through RegelLaden into the shared rule buffer
 * and the parser; RegelAuswerten then evaluates whatever was loaded last, so the two calls belong
 * together in that order. An SQL rule needs no parser: SQLRegelAuswerten checks its statement and
 * runs it read-only. Both evaluations answer with a TRegelErgebnis whose value counts only when ok
 * is set. AbschlussAusOptionenSetzen stands apart and works on the regulation options instead of
 * the rule texts.
 */
#include "students/pruefungsregeln.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <memory>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "formula/parser.h"
#include "formula/parsererrors.h"
#include "students/schuelerobjekte.h"

// The same krz can stand in several rows, and only familie and gruppe tell them apart: ZulBerSumme
// is a formula under FHR but an SQL statement under ABI. RegelText compares keys with regard to
// case, so the spelling of a krz matters.
const std::vector<TRegelSchluessel> &RegelSchluesselTabelle()
{
    static const std::vector<TRegelSchluessel> tabelle = {
        {"AnzRelKurse", "FHR", "A", "Formel", "gezählte GK, gezählte LK", "gerundet in AnzRelOK"},
        {"AnzDefKurse", "FHR", "A", "Formel", "GK-Defizite, LK-Defizite",
         "ganzzahlig: nicht 0 setzt AnzDefOK 1"},
        {"AnzDefOK", "FHR", "A", "Formel", "GK-Defizite, LK-Defizite", "gerundet in AnzDefOK"},
        {"ZulBerSumme", "FHR", "G", "Formel", "GK-Punktsumme, Schüler-ID", "gerundet in SummeGK"},
        {"ZulBerSumme", "FHR", "L", "Formel", "LK-Punktsumme", "gerundet in SummeLK"},
        {"ZulEntscheidung", "FHR", "A", "Formel", "SummeGK, SummeLK",
         "positiv: FHRErreicht; gerundet in SummenOK"},
        {"GesPunktZahl", "FHR", "A", "Formel", "SummeGK, SummeLK", "gerundet in GesamtPunktzahl"},
        {"GesNote", "FHR", "A", "Formel", "GesamtPunktzahl", "erste drei Zeichen in Note"},
        {"AbiFInZulBer", "ABI", "", "Liste", "", "Abiturfachnummern"},
        {"ZulBer", "ABI", "Fach", "Formel", "Punkte 12/1, 12/2, 13/1, 13/2, Facharbeit",
         "positiv: gerundet in Zulassung"},
        {"DSBer", "ABI", "Fach", "Formel", "Punkte 12/1, 12/2, 13/1, 13/2", "Text mit Punkt in Durchschnitt"},
        {"JG_DefizitBer", "ABI", "Fach", "Liste", "", "Halbjahre der Defizite"},
        {"ZwStand", "ABI/BLL", "Fach", "Formel", "Prüfungsergebnis, Punkte 13/2",
         "gerundet in Zwischenstand"},
        {"MdlPrf", "", "Fach", "Formel", "Durchschnitt, Prüfungsergebnis, Zwischenstand",
         "MdlPflichtPruefung"},
        {"MdlPrf", "ABI", "1-3", "Formel", "Durchschnitt, Prüfungsergebnis, Zwischenstand",
         "positiv: mündlich"},
        {"GesErg", "ABI/BLL", "Fach", "Formel", "Zwischenstand, mündlich, Punkte 13/2, Prüfung",
         "gerundet in AbiErgebnis"},
        {"ZulBerSumme", "ABI", "L", "SQL", "", "gerundet in SummeLK"},
        {"ZulBerSumme", "ABI", "G", "SQL", "", "gerundet in SummeGK"},
        {"AnzahlMarkiertOK", "ABI", "3/4", "SQL", "", "positiv für beide"},
        {"AnzRelKurse", "ABI", "A", "Formel", "zugelassene GK, zugelassene LK",
         "gerundet in AnzRelOK; positiv"},
        {"AnzDefKurse", "ABI", "A", "Formel", "GK-Defizite, LK-Defizite", "positiv"},
        {"ZulEntscheIDung", "ABI", "A", "Formel", "ZulBerSumme G, ZulBerSumme L",
         "positiv: Zugelassen; SummenOK"},
        {"AnzKurseMinPKt", "ABI/BLL", "", "SQL", "", "gerundet, für PruefBest"},
        {"AnzLKurseMinPKt", "ABI/BLL", "", "SQL", "", "gerundet, für PruefBest"},
        {"SummeGesErg", "ABI", "", "SQL", "", "gerundet, für PruefBest und GesPunktZahl"},
        {"PruefBest", "ABI", "", "Formel", "AnzLKurseMinPKt, AnzKurseMinPKt, SummeGesErg",
         "positiv: PruefungBestanden"},
        {"GesPunktZahl", "ABI", "", "Formel", "SummeGK, SummeLK, SummeGesErg", "gerundet in GesamtPunktzahl"},
        {"GesNote", "ABI", "", "Formel", "GesamtPunktzahl", "erste drei Zeichen in Note"},
        {"Notensprung", "ABI", "", "Formel", "Note als Zahl", "gerundet; unter 1 leert Notensprung"},
    };
    return tabelle;
}

bool IstG8Pruefungsordnung(const QString &pruefOrdnung)
{
    // "/G8" and "WBK10" may stand anywhere in the name, while the two APO-BK regulations must
    // match as a whole; case is ignored throughout.
    return pruefOrdnung.contains(QLatin1String("/G8"), Qt::CaseInsensitive) ||
           pruefOrdnung.compare(QLatin1String("APO-BK-11/D-BAB"), Qt::CaseInsensitive) == 0 ||
           pruefOrdnung.compare(QLatin1String("APO-BK-15/D-BAB"), Qt::CaseInsensitive) == 0 ||
           pruefOrdnung.contains(QLatin1String("WBK10"), Qt::CaseInsensitive);
}

bool IstG9Pruefungsordnung(const QString &pruefOrdnung)
{
    // Unlike the search for "/G9", the comparison with the one full name respects case.
    return pruefOrdnung.contains(QLatin1String("/G9"), Qt::CaseInsensitive) ||
           pruefOrdnung == QLatin1String("APO-GOSt(C)10");
}

bool IstG8G9Pruefungsordnung(const QString &pruefOrdnung)
{
    return IstG8Pruefungsordnung(pruefOrdnung) || IstG9Pruefungsordnung(pruefOrdnung);
}

bool AbiInfosHolen()
{
    if (!rest::DM_REST)
        return false;
    // An active table counts as fetched, so the server is asked again only when an earlier attempt
    // left the table closed.
    if (rest::DM_REST->mtblAbiInfos->isActive())
        return true;
    return rest::RESTHandler && rest::RESTHandler->AbiInfosHolen(*rest::DM_REST->mtblAbiInfos);
}

QString RegelText(db::Dataset &abiInfos, const QString &bedingung, const QString &prfOrdnung,
                  const QString &abiFach, const QString &krz)
{
    // Compared row by row: the regulation key comes from the student record and never becomes
    // part of a filter text.
    if (!abiInfos.isActive())
        return {};
    // The field objects follow the current row, so they are looked up once before the loop. The
    // walk moves the table's cursor and leaves it on the match or at the end.
    db::Field *fB = abiInfos.fieldByName(QStringLiteral("Bedingung"));
    db::Field *fP = abiInfos.fieldByName(QStringLiteral("PrfOrdnung"));
    db::Field *fF = abiInfos.fieldByName(QStringLiteral("AbiFach"));
    db::Field *fK = abiInfos.fieldByName(QStringLiteral("AbiInfoKrz"));
    db::Field *fT = abiInfos.fieldByName(QStringLiteral("AbiInfoText"));
    for (abiInfos.first(); !abiInfos.eof(); abiInfos.next()) {
        if (fB->asString() == bedingung && fP->asString() == prfOrdnung && fF->asString() == abiFach &&
            fK->asString() == krz)
            return fT->asString();
    }
    // An empty result also comes from a closed table or from a matching row without text; callers
    // cannot tell these cases apart.
    return {};
}

bool RegelLaden(const QString &prfOrdnung, const QString &abiFach, const QString &krz,
                const QString &bedingung, TRegelTexte *texte)
{
    QStringList &puffer = Regelpuffer();
    // Cleared first, so that a key without a text cannot leave the previous rule behind to be
    // evaluated under the new name.
    puffer.clear();
    bool gefunden = false;
    // The unit separator keeps the parts of the key apart: without it "AB" + "C" and "A" + "BC"
    // would share one entry.
    const QChar trenner(0x1f);
    const QString schluessel =
        texte ? prfOrdnung + trenner + abiFach + trenner + krz + trenner + bedingung : QString();
    // texte is tested before the iterator is compared, because without a cache the iterator
    // belongs to no hash.
    if (const auto it = texte ? texte->constFind(schluessel) : TRegelTexte::const_iterator();
        texte && it != texte->constEnd()) {
        puffer = *it;
        gefunden = !puffer.isEmpty();
    } else if (rest::DM_REST) {
        const QString text = RegelText(*rest::DM_REST->mtblAbiInfos, bedingung, prfOrdnung, abiFach, krz);
        gefunden = !text.isEmpty();
        if (gefunden)
            puffer = text.split(QLatin1Char('\n'));
        // A miss is stored too, as an empty list, and answers false next time. The table therefore
        // has to be loaded before the first call with a cache, or misses from the closed table
        // stay in it.
        if (texte)
            texte->insert(schluessel, puffer);
    }
    // The parser gets an empty buffer as well, so it does not go on with the rule before.
    if (formula::TExParser *parser = SchuelerParser())
        parser->AssignExpressionLines(puffer);
    return gefunden;
}

TRegelErgebnis RegelAuswerten(const QString &krz, const std::vector<formula::Variant> &argumente)
{
    TRegelErgebnis e;
    // Works on the lines RegelLaden left in the buffer; krz serves only to name the rule in the
    // messages and is not compared with what is loaded.
    formula::TExParser *parser = SchuelerParser() ? SchuelerRegelParser(Regelpuffer()) : nullptr;
    if (!parser) {
        e.meldung = QStringLiteral("Die Regel \"%1\" kann nicht ausgewertet werden.").arg(krz);
        return e;
    }
    try {
        const formula::Variant v = parser->FromFresh(argumente);
        // Null is not read as 0: 0 is a proper outcome, a plain "no" for RegelPositiv, whereas a
        // missing value has to stop the computation.
        if (v.isNull()) {
            e.meldung =
                QStringLiteral("Die Regel \"%1\" liefert keinen Wert. Die Berechnung wird abgebrochen.")
                    .arg(krz);
            return e;
        }
        e.wert = v.toDouble();
    } catch (const formula::Exception &ex) {
        e.meldung = QStringLiteral("Fehler in der Regel \"%1\": %2").arg(krz, ex.message());
        return e;
    }
    // NaN and infinity raise no exception on the way here. RegelGerundet would cast them to int,
    // which has no defined result, and RegelPositiv would take plus infinity for a yes.
    if (std::isnan(e.wert) || std::isinf(e.wert)) {
        e.meldung =
            QStringLiteral("Die Regel \"%1\" liefert keine Zahl. Die Berechnung wird abgebrochen.").arg(krz);
        return e;
    }
    e.ok = true;
    return e;
}

int RegelGerundet(double wert)
{
    double r = std::round(wert);
    // std::round moves halves away from zero, so exact halves are rounded at half their size: 2.5
    // gives 2 * round(1.25) = 2 and 3.5 gives 2 * round(1.75) = 4. Other values keep plain
    // rounding: 2.51 gives 3.
    if (std::fabs(wert - std::trunc(wert)) == 0.5)
        r = 2.0 * std::round(wert / 2.0);
    return static_cast<int>(r);
}

bool RegelPositiv(double wert)
{
    return wert > 0;
}

QString RegelErsteDreiZeichen(double wert)
{
    // Cuts, does not round: 1.75 becomes "1,75" and then "1,7"; 2 stays "2". Fifteen significant
    // digits hide binary noise, so a computed 2.2999999999999998 still reads "2,3" and not "2,2".
    QLocale deutsch(QLocale::German, QLocale::Germany);
    deutsch.setNumberOptions(QLocale::OmitGroupSeparator);
    return deutsch.toString(wert, 'g', 15).left(3);
}

namespace {

// Positions of the statement outside quoted literals and identifiers.
QList<bool> ausserhalbLiteral(const QString &sql)
{
    // One flag for each character; the quotes themselves count as inside. In a='x;y' only the a
    // and the = stay true. A doubled quote continues the literal, a backslash takes the next
    // character with it except between backticks, and an unclosed literal reaches to the end.
    QList<bool> aussen(sql.size(), true);
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            aussen[i] = false;
            if (c == quote) {
                if (i + 1 < sql.size() && sql.at(i + 1) == quote)
                    aussen[++i] = false; // doubled quote
                else
                    quote = QChar();
            } else if (c == QLatin1Char('\\') && quote != QLatin1Char('`') && i + 1 < sql.size()) {
                aussen[++i] = false;
            }
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            aussen[i] = false;
        }
    }
    return aussen;
}

} // namespace

TRegelErgebnis SQLRegelAuswerten(db::Connection &connection, const QStringList &regel, qint64 schuelerID,
                                 const QString &krz)
{
    TRegelErgebnis e;
    // value() returns an empty text for an entry that is missing, so a short rule needs no length
    // check.
    QString sql = regel.value(0).trimmed();
    const QString typ = regel.value(1).trimmed();
    const QString angabe = regel.value(2).trimmed();
    if (typ != QLatin1String("Number") && typ != QLatin1String("Boolean")) {
        e.ok = true; // any other type yields 0
        return e;
    }
    // Only %1 is filled here; the remaining %2 takes the reason in each later abgelehnt.arg call.
    const QString abgelehnt = QStringLiteral("Die SQL-Regel \"%1\" wird nicht ausgeführt: %2").arg(krz);
    // Splitting at blanks and opening brackets with empty parts skipped finds the first word in
    // "(SELECT ..." and "SELECT(..." alike.
    const QString kopf =
        sql.section(QRegularExpression(QStringLiteral("[\\s(]")), 0, 0, QString::SectionSkipEmpty);
    if (kopf.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0 &&
        kopf.compare(QLatin1String("WITH"), Qt::CaseInsensitive) != 0) {
        e.meldung = abgelehnt.arg(QStringLiteral("sie ist keine Abfrage (SELECT)."));
        return e;
    }
    const QList<bool> aussen = ausserhalbLiteral(sql);
    int platzhalter = -1;
    for (int i = 0; i < sql.size(); ++i) {
        if (!aussen[i])
            continue;
        const QChar c = sql.at(i);
        // A semicolon could start a second statement, a comment could hide part of the text, and a
        // question mark of the rule's own would upset the count of bound values.
        if (c == QLatin1Char(';') || c == QLatin1Char('?') ||
            (c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")) ||
            (c == QLatin1Char('/') && sql.mid(i, 2) == QLatin1String("/*")) || c == QLatin1Char('#')) {
            e.meldung = abgelehnt.arg(QStringLiteral("sie enthält \"%1\" außerhalb von Texten.").arg(c));
            return e;
        }
        // Only the first %0 outside quotes becomes the student; in LIKE 'A%0' it remains plain
        // text.
        if (platzhalter < 0 && c == QLatin1Char('%') && sql.mid(i, 2) == QLatin1String("%0"))
            platzhalter = i;
    }
    QVariantList werte;
    if (platzhalter >= 0) {
        // Replaced after the loop, because "?" is one character shorter than "%0" and would shift
        // the text against the flags in aussen.
        sql.replace(platzhalter, 2, QStringLiteral("?"));
        werte << schuelerID;
    }
    // SET TRANSACTION applies to a transaction that has not begun yet, so it cannot make an open
    // one read-only. SQLite uses a setting of the connection instead and needs no such test.
    if (connection.inTransaction() && connection.kind() != db::DriverKind::SQLite) {
        e.meldung = abgelehnt.arg(QStringLiteral("eine Transaktion ist offen."));
        return e;
    }

    // Read-only whatever the rule says: a rule never writes into the school database.
    db::ResultSet zeilen;
    bool ok = false;
    if (connection.kind() == db::DriverKind::SQLite) {
        if (!connection.execute(QStringLiteral("PRAGMA query_only = ON"))) {
            e.meldung = abgelehnt.arg(connection.lastErrorText());
            return e;
        }
        ok = connection.select(sql, zeilen, werte);
        // Kept before the next statement runs on the connection, which may replace the error text.
        const QString fehler = connection.lastErrorText();
        // Runs after a failed select too; otherwise the connection would refuse writes from then
        // on.
        connection.execute(QStringLiteral("PRAGMA query_only = OFF"));
        if (!ok)
            e.meldung = QStringLiteral("Fehler in der SQL-Regel \"%1\": %2").arg(krz, fehler);
    } else {
        // The read-only mode holds for the next transaction only, so begin has to follow directly.
        if (!connection.execute(QStringLiteral("SET TRANSACTION READ ONLY")) || !connection.begin()) {
            e.meldung = abgelehnt.arg(connection.lastErrorText());
            return e;
        }
        ok = connection.select(sql, zeilen, werte);
        const QString fehler = connection.lastErrorText();
        // There is nothing to commit; the rollback just ends the read-only transaction.
        connection.rollback();
        if (!ok)
            e.meldung = QStringLiteral("Fehler in der SQL-Regel \"%1\": %2").arg(krz, fehler);
    }
    if (!ok)
        return e;

    // No row or an unknown column gives an invalid value, which a "Number" rule turns into 0 with
    // ok set.
    auto spaltenwert = [&](const QString &spalte) -> QVariant {
        const int i = zeilen.indexOf(spalte);
        return zeilen.rows.isEmpty() || i < 0 ? QVariant() : zeilen.rows.first().value(i);
    };
    if (typ == QLatin1String("Number")) {
        e.wert = spaltenwert(angabe).toDouble();
    } else {
        // One hit among the conditions is enough. With Status="2";Status="6" and a row whose
        // Status is 6, the first comparison fails, the second counts, and the value is 1. Parts
        // without "=" or without a quoted value are skipped.
        int treffer = 0;
        for (const QString &bedingung : angabe.split(QLatin1Char(';'))) {
            const int gleich = bedingung.indexOf(QLatin1Char('='));
            if (gleich < 0)
                continue;
            QString wert = bedingung.mid(gleich + 1).trimmed();
            if (!wert.startsWith(QLatin1Char('"')))
                continue;
            wert.remove(QLatin1Char('"'));
            if (spaltenwert(bedingung.left(gleich).trimmed()).toString() == wert)
                ++treffer;
        }
        e.wert = treffer > 0 ? 1 : 0;
    }
    e.ok = true;
    return e;
}

bool AbschlussOptionSuchen(db::Dataset &optionen, const QString &pruefOrdnung, const QString &art,
                           const QString &asdJahrgang, QString &krz, QString &abgangsart)
{
    if (!optionen.isActive())
        return false;
    // The hyphens make the search exact: "-1-" is not found in "-11-12-", but "-12-" is.
    const QString jahrgang = QLatin1Char('-') + asdJahrgang + QLatin1Char('-');
    bool gefunden = false;
    // After a hit next() still runs before the loop ends, so krz and abgangsart are read inside
    // the body. Without a hit both stay untouched.
    for (optionen.first(); !optionen.eof() && !gefunden; optionen.next()) {
        if (optionen.fieldByName(QStringLiteral("OP_POKrz"))->asString() == pruefOrdnung &&
            optionen.fieldByName(QStringLiteral("OP_Typ"))->asString() == art &&
            optionen.fieldByName(QStringLiteral("OP_Jahrgaenge"))->asString().contains(jahrgang)) {
            gefunden = true;
            krz = optionen.fieldByName(QStringLiteral("OP_Krz"))->asString();
            abgangsart = optionen.fieldByName(QStringLiteral("OP_Abgangsart_B"))->asString();
        }
    }
    return gefunden;
}

bool AbschlussAusOptionenSetzen(db::Connection &connection, db::Dataset &optionen,
                                const QString &pruefOrdnung, const QString &art, const QString &asdJahrgang,
                                qint64 schuelerID, qint64 jahrgangID, qint64 aktAbschnittID)
{
    QString krz, abgangsart;
    // No matching option means there is nothing to write, which is not a failure.
    if (!AbschlussOptionSuchen(optionen, pruefOrdnung, art, asdJahrgang, krz, abgangsart))
        return true;
    // Inside a caller's transaction its commit or rollback decides (a second begin would commit it
    // on MariaDB).
    std::unique_ptr<db::Transaction> t;
    if (!connection.inTransaction())
        t = std::make_unique<db::Transaction>(connection);
    // From here on each statement depends on ok, so the first failure skips the rest and the
    // commit.
    bool ok = !t || t->isActive();
    if (art == QLatin1String("ABI")) {
        ok =
            ok && connection.execute(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET VersetzungKrz=?, "
                                                    "AbschlussArt=1, Abschluss=? WHERE Schueler_ID=? AND "
                                                    "Schuljahresabschnitts_ID=?"),
                                     {QStringLiteral("A"), krz, schuelerID, aktAbschnittID});
        // The leaving kind is written only while the student has no leaving grade yet, so an
        // earlier entry is kept.
        if (!abgangsart.isEmpty())
            ok = ok &&
                 connection.execute(QStringLiteral("UPDATE Schueler SET Entlassart=?, Entlassjahrgang_ID=? "
                                                   "WHERE ID=? AND Entlassjahrgang_ID IS NULL"),
                                    {abgangsart, jahrgangID, schuelerID});
    } else if (art == QLatin1String("FHR")) {
        // First this qualification is removed from whichever section of the student holds it, then
        // it is set in the current section. The second statement requires an empty Abschluss, so a
        // different qualification there is not overwritten.
        ok = ok &&
             connection.execute(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET AbschlussArt=NULL, "
                                               "Abschluss=NULL WHERE Schueler_ID=? AND Abschluss=?"),
                                {schuelerID, krz});
        ok = ok && connection.execute(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET AbschlussArt=1, "
                                                     "Abschluss=? WHERE Schueler_ID=? AND "
                                                     "Schuljahresabschnitts_ID=? AND Abschluss IS NULL"),
                                      {krz, schuelerID, aktAbschnittID});
    }
    return ok && (!t || t->commit());
}

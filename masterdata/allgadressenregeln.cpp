/*
 * Builds the SQL texts for finding addresses and their linked students, formats address lines and
 * status texts, and carries out the two changes to stored addresses: deleting one and moving
 * student links to another. The query builders only return text and fill the caller's value
 * container, so the caller runs the statement with both together. The search uses positional "?"
 * marks, which makes the order of its values binding, while the filter uses named placeholders.
 * The functions that change data report failure through their return value plus an optional error
 * text, and open a transaction only when the connection has none.
 */
#include "masterdata/allgadressenregeln.h"

#include <optional>

#include "core/db/connection.h"

namespace {

// Returns false in every case, so a caller can store the text and fail in one return statement; a
// null fehler just drops the text.
bool aaFehler(QString *fehler, const QString &text)
{
    if (fehler)
        *fehler = text;
    return false;
}

// Appends to werte without clearing it, so values already there keep their place before the ids.
// Ids 7 and 9 give "?, ?". An empty list gives an empty string, which would leave "IN ()" in the
// statement, so the caller has to rule that out first.
QString aaPlatzhalter(const QList<qint64> &ids, QVariantList &werte)
{
    QStringList p;
    for (qint64 id : ids) {
        p << QStringLiteral("?");
        werte << id;
    }
    return p.join(QStringLiteral(", "));
}

// Ties one tick box to its field in both structs and to its column, so search and filter share one
// table. The column is stored without an alias because the search puts "A." before it and the
// filter uses it bare.
struct Haken
{
    bool TAdressSuche::*suche;
    bool TAdressFilter::*filter;
    const char *spalte;
};
const Haken kHaken[] = {
    {&TAdressSuche::Ausbildungsbetrieb, &TAdressFilter::Ausbildungsbetrieb, "AllgAdrAusbildungsBetrieb"},
    {&TAdressSuche::Praktika, &TAdressFilter::Praktika, "AllgAdrBietetPraktika"},
    {&TAdressSuche::Massnahmentraeger, &TAdressFilter::Massnahmentraeger, "Massnahmentraeger"},
    {&TAdressSuche::BelehrungISG, &TAdressFilter::BelehrungISG, "BelehrungISG"},
    {&TAdressSuche::Fuehrungszeugnis, &TAdressFilter::Fuehrungszeugnis, "ErwFuehrungszeugnis"},
};

} // namespace

// Gives 29 entries, the 26 letters plus three umlauts, each placed directly after its base letter.
QStringList AdressBuchstaben()
{
    QStringList l;
    for (char c = 'A'; c <= 'Z'; ++c) {
        l << QString(QLatin1Char(c));
        if (c == 'A')
            l << QStringLiteral("Ä");
        else if (c == 'O')
            l << QStringLiteral("Ö");
        else if (c == 'U')
            l << QStringLiteral("Ü");
    }
    return l;
}

QString AdressSucheSql(const TAdressSuche &s, QVariantList &werte)
{
    // This column serves both the sorting and the letter condition, so a letter tab matches the
    // street name when grouping by street.
    const QString ordnung =
        s.NachStrasse ? QStringLiteral("A.AllgAdrStrassenname") : QStringLiteral("A.AllgAdrName1");
    QStringList teile;
    // Adds condition and value in the same step, which keeps the "?" marks and werte in matching
    // order; any new condition must do the same.
    const auto enthaelt = [&](const char *spalte, const QString &text) {
        if (text.isEmpty())
            return;
        teile << QStringLiteral("LOWER(%1) LIKE ?").arg(QLatin1String(spalte));
        werte << QStringLiteral("%") + text.toLower() + QStringLiteral("%");
    };
    // A chosen letter replaces the name condition, so s.Name has no effect then.
    if (s.Buchstabe.isEmpty())
        enthaelt("A.AllgAdrName1", s.Name);
    else {
        teile << ordnung + QStringLiteral(" LIKE ?");
        werte << s.Buchstabe + QStringLiteral("%");
    }
    if (!s.PLZ.isEmpty()) {
        // No wildcard added: "441" finds only 441, "441%" what begins with it.
        teile << QStringLiteral("LOWER(O.PLZ) LIKE ?");
        werte << s.PLZ.toLower();
    }
    if (!s.Strasse.isEmpty()) {
        teile << QStringLiteral("LOWER(A.AllgAdrStrassenname) LIKE ?");
        werte << s.Strasse.toLower() + QStringLiteral("%");
    }
    enthaelt("A.AllgAdrBranche", s.Branche);
    enthaelt("A.AllgAdrZusatz1", s.Zusatz1);
    enthaelt("A.AllgAdrZusatz2", s.Zusatz2);
    for (const Haken &h : kHaken)
        if (s.*h.suche) {
            teile << QStringLiteral("A.%1 = ?").arg(QLatin1String(h.spalte));
            werte << QStringLiteral("+");
        }
    // A left join: an address without a place is still found by the conditions it meets.
    QString sql =
        QStringLiteral("SELECT A.* FROM K_AllgAdresse A LEFT JOIN K_Ort O ON O.ID = A.AllgAdrOrt_ID");
    // With nothing typed or ticked there is no WHERE, and the statement returns all addresses.
    if (!teile.isEmpty())
        sql += QStringLiteral(" WHERE ") + teile.join(QStringLiteral(" AND "));
    return sql + QStringLiteral(" ORDER BY ") + ordnung;
}

// "Bau*hof" becomes "Bau%hof%", and "*bau*" becomes "%bau%" with nothing appended.
QString AdressMuster(const QString &text)
{
    QString m = text;
    m.replace(QLatin1Char('*'), QLatin1Char('%'));
    if (!m.endsWith(QLatin1Char('%')))
        m += QLatin1Char('%');
    return m;
}

// The result carries no leading WHERE or AND; whoever adds it to a statement has to supply that.
// Entries already in werte stay unless they have the same name.
QString AdressFilterBedingung(const TAdressFilter &f, QVariantMap &werte)
{
    QStringList teile;
    const auto muster = [&](const char *spalte, const char *name, const QString &text) {
        if (text.isEmpty())
            return;
        teile << QStringLiteral("%1 LIKE :%2").arg(QLatin1String(spalte), QLatin1String(name));
        werte.insert(QLatin1String(name), AdressMuster(text));
    };
    muster("AllgAdrName1", "fName", f.Name);
    muster("AllgAdrBranche", "fBranche", f.Branche);
    muster("AllgAdrZusatz1", "fZusatz1", f.Zusatz1);
    muster("AllgAdrZusatz2", "fZusatz2", f.Zusatz2);
    // The editor keeps the postcode in the place catalogue and the street as street name.
    if (!f.PLZ.isEmpty()) {
        // The subselect keeps the condition usable without joining K_Ort.
        teile << QStringLiteral("AllgAdrOrt_ID IN (SELECT ID FROM K_Ort WHERE PLZ LIKE :fPLZ)");
        werte.insert(QStringLiteral("fPLZ"), f.PLZ + QStringLiteral("%"));
    }
    if (!f.Strasse.isEmpty()) {
        teile << QStringLiteral("AllgAdrStrassenname LIKE :fStrasse");
        werte.insert(QStringLiteral("fStrasse"), f.Strasse + QStringLiteral("%"));
    }
    for (const Haken &h : kHaken)
        if (f.*h.filter) {
            // The placeholder name comes from the column, for example "BelehrungISG =
            // :fBelehrungISG", so it stays unique per tick box.
            const QString name = QStringLiteral("f") + QLatin1String(h.spalte);
            teile << QStringLiteral("%1 = :%2").arg(QLatin1String(h.spalte), name);
            werte.insert(name, QStringLiteral("+"));
        }
    return teile.join(QStringLiteral(" AND "));
}

QString AdressZeile1(const QString &name1, const QString &name2)
{
    return (name1 + QLatin1Char(' ') + name2).trimmed();
}

QString AdressZeile2(const QString &plz, const QString &ort, const QString &strasse, const QString &hausNr)
{
    // The inner trim drops the blank before a house number that has no street, so "44135",
    // "Dortmund", "", "3" gives "44135 Dortmund 3".
    return (plz + QLatin1Char(' ') + ort + QLatin1Char(' ') + (strasse + QLatin1Char(' ') + hausNr).trimmed())
        .trimmed();
}

// The caller binds the address id to the single "?". The inner joins drop students who have no
// data row for their current Schuljahresabschnitts_ID or no class in it. Each link gives its own
// row, so a student linked twice appears twice.
QString AdressSchuelerSql(bool alleSchueler, bool nurOffenesVertragsende)
{
    QString sql = QStringLiteral(
        "SELECT S.Name, S.Vorname, K.Klasse, S.Status, S.Geloescht, SA.ID FROM Schueler S, Schueler_AllgAdr "
        "SA, "
        "SchuelerLernabschnittsdaten A, Klassen K WHERE SA.Schueler_ID = S.ID AND SA.Adresse_ID = ? AND "
        "A.Schueler_ID = S.ID AND A.Schuljahresabschnitts_ID = S.Schuljahresabschnitts_ID AND K.ID = "
        "A.Klassen_ID");
    // These are the codes that AdressSchuelerStatusText shows as Neuaufnahme, Aktiv and Extern.
    if (!alleSchueler)
        sql += QStringLiteral(" AND S.Status IN (0, 2, 6)");
    if (nurOffenesVertragsende)
        sql += QStringLiteral(" AND SA.Vertragsende IS NULL");
    return sql + QStringLiteral(" ORDER BY S.Name, S.Vorname");
}

QString AdressSchuelerStatusText(int status)
{
    switch (status) {
    case 0:
        return QStringLiteral("Neuaufnahme");
    case 1:
        return QStringLiteral("\tWArTeliste");
    case 2:
        return QStringLiteral("Aktiv");
    case 3:
        return QStringLiteral("\tBeURLaubt");
    case 6:
        return QStringLiteral("\tExtern");
    case 8:
        return QStringLiteral("\tAbschluss");
    case 9:
        return QStringLiteral("\tABGänger");
    default:
        return QString();
    }
}

// Returns -1 when the query fails, so that a failure can't be mistaken for 0, which would allow
// the deletion.
int AdresseVerknuepfteSchueler(db::Connection &c, qint64 adresseId, QString *fehler)
{
    const QVariant n =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM Schueler_AllgAdr WHERE Adresse_ID = ?"), {adresseId});
    if (!n.isValid()) {
        aaFehler(fehler, c.lastErrorText());
        return -1;
    }
    return n.toInt();
}

bool AdresseLoeschen(db::Connection &c, qint64 adresseId, int *verknuepft, QString *fehler)
{
    // Inside a caller's transaction t stays empty: nothing is committed here, and after a failure
    // the caller must roll back. The count runs after this point so that it belongs to the same
    // transaction as the deletes.
    std::optional<db::Transaction> t;
    if (!c.inTransaction())
        t.emplace(c);
    const int n = AdresseVerknuepfteSchueler(c, adresseId, fehler);
    if (verknuepft)
        *verknuepft = n;
    // For a negative n the error text was already set by the count, so only false is returned.
    if (n != 0)
        return n > 0 ? aaFehler(fehler, QStringLiteral("Der Adresse sind noch %1 Schüler zugeordnet.").arg(n))
                     : false;
    const QVariantList id{adresseId};
    // No link has this address as Adresse_ID at this point, so the UPDATE reaches links of other
    // addresses that name one of its contact persons. It must run before those persons are
    // deleted, because the subselect finds them by address. The first failing statement stops the
    // rest.
    if (!c.execute(
            QStringLiteral("UPDATE Schueler_AllgAdr SET Ansprechpartner_ID = NULL WHERE Ansprechpartner_ID "
                           "IN (SELECT ID FROM AllgAdrAnsprechpartner WHERE Adresse_ID = ?)"),
            id) ||
        !c.execute(QStringLiteral("DELETE FROM AllgAdrAnsprechpartner WHERE Adresse_ID = ?"), id) ||
        !c.execute(QStringLiteral("DELETE FROM K_AllgAdresse WHERE ID = ?"), id))
        return aaFehler(fehler,
                        QStringLiteral("Die Adresse konnte nicht gelöscht werden: ") + c.lastErrorText());
    if (t && !t->commit())
        return aaFehler(fehler,
                        QStringLiteral("Die Adresse konnte nicht gelöscht werden: ") + c.lastErrorText());
    return true;
}

bool AdressSchuelerUmhaengen(db::Connection &c, const QList<qint64> &linkIds, qint64 adresseId,
                             QString *fehler)
{
    // Nothing to move or no valid target counts as success and leaves the links unchanged.
    if (linkIds.isEmpty() || adresseId < 1)
        return true;
    std::optional<db::Transaction> t;
    if (!c.inTransaction())
        t.emplace(c);
    // The target address goes in first because its "?" in SET stands before the IN list: address 4
    // with links 7 and 9 binds 4, 7, 9.
    QVariantList werte{adresseId};
    const QString ids = aaPlatzhalter(linkIds, werte);
    if (!c.execute(QStringLiteral("UPDATE Schueler_AllgAdr SET Ausbilder = NULL, Ansprechpartner_ID = NULL, "
                                  "Adresse_ID = ? WHERE ID IN (") +
                       ids + QStringLiteral(")"),
                   werte) ||
        (t && !t->commit()))
        return aaFehler(fehler,
                        QStringLiteral("Die Schüler konnten nicht zugewiesen werden: ") + c.lastErrorText());
    return true;
}

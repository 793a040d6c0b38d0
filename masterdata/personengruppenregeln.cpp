/*
 * Works out the rules for person groups and applies them to the database, without a window or any
 * state of its own. The text functions map codes and names to what is shown or queried. The
 * functions that write take the caller's connection and report a failure through a text and a
 * false result. Renumbering and the contact refresh begin a transaction only when none is running
 * on that connection, so they can be part of a larger one, which the caller then has to commit.
 */
#include "masterdata/personengruppenregeln.h"

#include <QVariantList>
#include <optional>

#include "core/db/connection.h"

namespace {

// Lets a caller set the text and return false in one statement; fehler may be null when nobody
// wants the text.
bool pgFehler(QString *fehler, const QString &text)
{
    if (fehler)
        *fehler = text;
    return false;
}

// NULL and pure blanks both become an empty string, so callers need only isEmpty() to recognise a
// missing value.
QString pgText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

} // namespace

QStringList PersonenGruppenArten()
{
    return {QStringLiteral("Schulleitung"), QStringLiteral("Schulkonferenz"), QStringLiteral("Fachkonferenz"),
            QStringLiteral("Schülervertretung"), QStringLiteral("Sonstige")};
}

// An empty kind is valid and means that none is chosen. Any other text must match an entry
// exactly, including upper and lower case.
bool PersonenGruppenArtGueltig(const QString &art)
{
    return art.isEmpty() || PersonenGruppenArten().contains(art);
}

QString PersonArtText(const QString &art)
{
    if (art == QLatin1String("L"))
        return QStringLiteral("Lehrkraft/Schulpersonal");
    if (art == QLatin1String("S"))
        return QStringLiteral("Schüler/Schülerin");
    if (art == QLatin1String("E"))
        return QStringLiteral("Erziehungsberechtigte(r)");
    if (art == QLatin1String("A"))
        return QStringLiteral("Sonstige");
    return QStringLiteral("?");
}

QString PersonNameVorname(const QString &name, const QString &vorname)
{
    return name + QStringLiteral(", ") + vorname;
}

// The caller still has to bind :ID before opening the query.
QString PersonenGruppenMitgliederSql(bool nachName)
{
    return QStringLiteral("select * from Personengruppen_Personen where Gruppe_ID=:ID") +
           (nachName ? QStringLiteral(" order by PersonName, PersonVorname")
                     : QStringLiteral(" order by Sortierung"));
}

bool PersonenGruppenSortierungReorganisieren(db::Connection &c, const QList<qint64> &ids, QString *fehler)
{
    std::optional<db::Transaction> t;
    if (!c.inTransaction())
        t.emplace(c);
    // IDs 7, 3, 9 get the values 10, 20, 30, which leaves nine free values between neighbours. An
    // ID that occurs twice keeps the value of its last position.
    qint64 wert = 0;
    for (qint64 id : ids) {
        wert += 10;
        if (!c.execute(QStringLiteral("UPDATE Personengruppen_Personen SET Sortierung = ? WHERE ID = ?"),
                       {wert, id}))
            return pgFehler(fehler, QStringLiteral("Die Sortierung konnte nicht gespeichert werden: ") +
                                        c.lastErrorText());
    }
    // Without a transaction of its own the function leaves the commit to the caller, so true then
    // means only that every update ran.
    if (t && !t->commit())
        return pgFehler(fehler, QStringLiteral("Die Sortierung konnte nicht gespeichert werden: ") +
                                    c.lastErrorText());
    return true;
}

qint64 PersonenGruppenNeueSortierung(db::Connection &c, qint64 gruppeId)
{
    // MAX over a group without members is NULL, which counts as 0 and gives 1; a highest ID of 57
    // gives 58.
    const QVariant v = c.scalar(
        QStringLiteral("SELECT MAX(ID) FROM Personengruppen_Personen WHERE Gruppe_ID = ?"), {gruppeId});
    return (v.isValid() && !v.isNull() ? v.toLongLong() : 0) + 1;
}

QStringList PersonenGruppenMailAdressen(const QStringList &markierte, const QString &aktuelle)
{
    QStringList l;
    // The current address steps in only when nothing is marked. Marked members who all lack an
    // address give an empty list.
    const QStringList quelle = markierte.isEmpty() ? QStringList{aktuelle} : markierte;
    for (const QString &a : quelle) {
        const QString t = a.trimmed();
        if (!t.isEmpty() && !l.contains(t, Qt::CaseInsensitive))
            l << t;
    }
    return l;
}

TPersonenAbgleich PersonenGruppenDatenAbgleichen(db::Connection &c, bool dienstlicheEMail)
{
    TPersonenAbgleich e;
    db::ResultSet mitglieder;
    if (!c.select(
            QStringLiteral("SELECT ID, Person_ID, PersonArt FROM Personengruppen_Personen WHERE Person_ID IS "
                           "NOT NULL ORDER BY Gruppe_ID, ID"),
            mitglieder)) {
        e.fehler = QStringLiteral("Die Gruppenmitglieder konnten nicht gelesen werden: ") + c.lastErrorText();
        return e;
    }
    // Street name, house number, place, phone, mobile, e-mail of each kind; the place's postcode
    // and name come from the place catalogue.
    const QString lehrer =
        QStringLiteral(
            "SELECT P.Strassenname, P.HausNr, O.PLZ, O.Bezeichnung, P.Tel, P.Handy, %1 FROM K_Lehrer P "
            "LEFT JOIN K_Ort O ON O.ID = P.Ort_ID WHERE P.ID = ?")
            .arg(dienstlicheEMail ? QStringLiteral("P.EMailDienstlich") : QStringLiteral("P.Email"));
    // All three queries return seven columns in the order of kSpalten, because the loop below
    // pairs them by position. Here Fax therefore fills PersonMobil.
    const QString schueler = QStringLiteral(
        "SELECT P.Strassenname, P.HausNr, O.PLZ, O.Bezeichnung, P.Telefon, P.Fax, P.EMail FROM "
        "Schueler P LEFT JOIN K_Ort O ON O.ID = P.Ort_ID WHERE P.ID = ?");
    // The two NULLs keep the e-mail at the seventh position; being empty, they leave a guardian's
    // stored phone numbers alone.
    const QString erzieher = QStringLiteral(
        "SELECT P.ErzStrassenname, P.ErzHausNr, O.PLZ, O.Bezeichnung, NULL, NULL, P.ErzEMail FROM "
        "SchuelerErzAdr P LEFT JOIN K_Ort O ON O.ID = P.ErzOrt_ID WHERE P.ID = ?");
    static const char *const kSpalten[] = {"PersonStrassenname", "PersonHausNr", "PersonPLZ",  "PersonOrt",
                                           "PersonTelefon",      "PersonMobil",  "PersonEmail"};
    std::optional<db::Transaction> t;
    if (!c.inTransaction())
        t.emplace(c);
    for (const QVariantList &m : mitglieder.rows) {
        const QString art = pgText(m[2]).toUpper();
        // Other kinds, such as "A", have no source table here and are skipped.
        const QString *sql = art == QLatin1String("L")   ? &lehrer
                             : art == QLatin1String("S") ? &schueler
                             : art == QLatin1String("E") ? &erzieher
                                                         : nullptr;
        if (!sql)
            continue;
        db::ResultSet person;
        // From here on a failure returns with ok still false, though geaendert may already be
        // above zero; only ok tells whether the refresh went through.
        if (!c.select(*sql, person, {m[1]})) {
            e.fehler = QStringLiteral("Die Kontaktdaten konnten nicht gelesen werden: ") + c.lastErrorText();
            return e;
        }
        if (person.rows.isEmpty())
            continue;
        const QVariantList &p = person.rows.first();
        QStringList set;
        QVariantList werte;
        // A row with a street, a postcode but no place, and an e-mail gives "PersonStrassenname =
        // ?, PersonEmail = ?"; the lone postcode is dropped.
        for (int i = 0; i < 7; ++i) {
            const QString w = pgText(p[i]);
            // Postcode and place only together, when the place is known.
            if ((i == 2 || i == 3) && (pgText(p[2]).isEmpty() || pgText(p[3]).isEmpty()))
                continue;
            if (w.isEmpty())
                continue;
            set << QLatin1String(kSpalten[i]) + QStringLiteral(" = ?");
            werte << w;
        }
        if (set.isEmpty())
            continue;
        // The member's ID must come last, as its placeholder follows those of the SET part.
        werte << m[0];
        if (!c.execute(QStringLiteral("UPDATE Personengruppen_Personen SET ") +
                           set.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = ?"),
                       werte)) {
            e.fehler =
                QStringLiteral("Die Kontaktdaten konnten nicht abgeglichen werden: ") + c.lastErrorText();
            return e;
        }
        ++e.geaendert;
    }
    if (t && !t->commit()) {
        e.fehler = QStringLiteral("Die Kontaktdaten konnten nicht abgeglichen werden: ") + c.lastErrorText();
        return e;
    }
    e.ok = true;
    return e;
}

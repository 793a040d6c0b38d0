/*
 * Builds the SQL behind the student list, opens it on qrySchueler and supplies the statements that
 * write a student back. An open starts from a fixed select and join text, adds the caller's
 * condition and then a sort order checked entry by entry against the joined tables and their
 * columns. If the sort is refused or the open fails, a second, fixed statement takes over and the
 * stored sort in SchoolSettings() goes back to its default. The joins, the list of sortable tables
 * and the spelling of the birthday expressions must agree, because the checks and the SQLite
 * rewrite compare plain text.
 */
#include "core/datamodule/studentlist.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/db/connection.h"
#include "core/db/provider.h"
#include "core/db/query.h"

const char *const SchuelerStandardSortierung = "Klassen.Klasse, Schueler.Name, Schueler.Vorname";
const char *const SchuelerSperrSQL = "SELECT ID FROM Schueler WHERE ID=:OLD_ID FOR UPDATE";
const char *const SchuelerAnzahlSQL = "SELECT COUNT(*) FROM Schueler";

namespace {

// The default order in its stored form. It must name the same columns in the same order as
// SchuelerStandardSortierung, since SchuelerSortierungPruefen turns it into exactly that text;
// kStandardText is the wording stored beside it.
const char *const kStandardGespeichert = "Klassen.Klasse,Schueler.Name,Schueler.Vorname";
const char *const kStandardText = "Klasse, Name, Vorname";

} // namespace

// Left joins keep a student who has no section row, class or town; those columns are then NULL.
// The section join takes only the row of the student's own current section with WechselNr 0 and no
// projection flag, so that older or projected sections do not repeat the student. The text ends in
// a WHERE clause so that callers can append " AND (...)" without knowing whether a condition
// exists already.
QString SchuelerListeBasisSQL()
{
    // The section columns come before Schueler.*: where both carry a name (Fachklasse_ID,
    // Jahrgang_ID ...), the field reads the current section's value. The birthday columns
    // stay last, where the provider's SQLite adjustment expects them.
    return QStringLiteral(
        "select Klassen.Klasse, SchuelerLernabschnittsdaten.Klassen_ID, "
        "SchuelerLernabschnittsdaten.ASDSchulgliederung, SchuelerLernabschnittsdaten.Schulbesuchsjahre, "
        "SchuelerLernabschnittsdaten.PruefOrdnung, SchuelerLernabschnittsdaten.OrgFormKrz, "
        "SchuelerLernabschnittsdaten.Fachklasse_ID, SchuelerLernabschnittsdaten.Jahrgang_ID, "
        "SchuelerLernabschnittsdaten.Wiederholung, SchuelerLernabschnittsdaten.Schwerpunkt_ID, "
        "SchuelerLernabschnittsdaten.Schwerbehinderung, SchuelerLernabschnittsdaten.RefPaed, "
        "SchuelerLernabschnittsdaten.Klassenart, SchuelerLernabschnittsdaten.Autist, "
        "SchuelerLernabschnittsdaten.BilingualerZweig, SchuelerLernabschnittsdaten.AOSF, "
        "SchuelerLernabschnittsdaten.ZieldifferentesLernen, "
        "SchuelerLernabschnittsdaten.ID AS AktuellerLernabschnitt_ID, "
        "SchuelerLernabschnittsdaten.Foerderschwerpunkt_ID, "
        "SchuelerLernabschnittsdaten.Foerderschwerpunkt2_ID, "
        "Schuljahresabschnitte.Jahr as AktSchuljahr, Schuljahresabschnitte.Abschnitt as AktAbschnitt, "
        "Schueler.*,MONTH(Schueler.Geburtsdatum) as Geburtsmonat,DAY(Schueler.Geburtsdatum) as Geburtstag "
        "from Schueler "
        // The unary plus keeps the planners on the student index: the section index holds thousands
        // of rows per key.
        "left join SchuelerLernabschnittsdaten on (SchuelerLernabschnittsdaten.Schueler_ID=Schueler.ID "
        "and +SchuelerLernabschnittsdaten.Schuljahresabschnitts_ID=Schueler.Schuljahresabschnitts_ID "
        "and SchuelerLernabschnittsdaten.WechselNr=0 and (SchuelerLernabschnittsdaten.Hochrechnung=0 or "
        "SchuelerLernabschnittsdaten.Hochrechnung is null)) "
        "left join Schuljahresabschnitte on (Schuljahresabschnitte.ID=Schueler.Schuljahresabschnitts_ID) "
        "left join Klassen on (Klassen.ID=SchuelerLernabschnittsdaten.Klassen_ID) "
        "left join EigeneSchule_Jahrgaenge on "
        "(EigeneSchule_Jahrgaenge.ID=SchuelerLernabschnittsdaten.Jahrgang_ID) "
        "left join EigeneSchule_Fachklassen on "
        "(EigeneSchule_Fachklassen.ID=SchuelerLernabschnittsdaten.Fachklasse_ID) "
        "left join K_Ort on (K_Ort.ID=Schueler.Ort_ID) "
        "left join K_Ortsteil on (K_Ortsteil.ID=Schueler.Ortsteil_ID) "
        "left join K_Religion on (K_Religion.ID=Schueler.Religion_ID) "
        "left join K_Haltestelle on (K_Haltestelle.ID=Schueler.Haltestelle_ID) "
        "WHERE Schueler.ID IS NOT NULL");
}

QStringList SchuelerListeTabellen()
{
    // Keep this in step with the joins of SchuelerListeBasisSQL(): a table named here but not
    // joined would pass the sort check and then make the open fail, while a joined table left out
    // here is refused as a sort entry.
    return {QStringLiteral("Schueler"),
            QStringLiteral("SchuelerLernabschnittsdaten"),
            QStringLiteral("Schuljahresabschnitte"),
            QStringLiteral("Klassen"),
            QStringLiteral("EigeneSchule_Jahrgaenge"),
            QStringLiteral("EigeneSchule_Fachklassen"),
            QStringLiteral("K_Ort"),
            QStringLiteral("K_Ortsteil"),
            QStringLiteral("K_Religion"),
            QStringLiteral("K_Haltestelle")};
}

// Splits the stored text at commas and rebuilds each entry from checked parts, so no stored text
// reaches the ORDER BY unexamined. Example: "name, klasse desc" becomes "Schueler.name,
// Klassen.klasse DESC". The first bad entry ends the check with false, and orderBy is written only
// on success.
bool SchuelerSortierungPruefen(const QString &stored, db::Connection &connection, QString &orderBy,
                               QString *refused)
{
    // Group 1 is the table or, without a dot, the column; group 2 is the column after a dot; group
    // 3 is the direction. Parentheses and operators do not match, so expressions other than the
    // birthday forms below are refused.
    static const QRegularExpression column(
        QStringLiteral(R"(^([A-Za-z_][A-Za-z0-9_]*)(?:\.([A-Za-z_][A-Za-z0-9_]*))?(?:\s+(ASC|DESC))?$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression birthday(
        QStringLiteral(R"(^(DAY|MONTH)\s*\(\s*Schueler\s*\.\s*Geburtsdatum\s*\)(?:\s+(ASC|DESC))?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QStringList tables = SchuelerListeTabellen();
    // Filled on demand, so the connection is asked for the columns of a table once per call,
    // however many entries name it.
    QHash<QString, QSet<QString>> columnsOf; // lower-case table -> lower-case columns
    QStringList out;
    const QStringList entries = stored.split(u',');
    for (const QString &raw : entries) {
        const QString entry = raw.simplified();
        auto refuse = [&] {
            if (refused)
                *refused = entry;
            return false;
        };
        // An empty text, a doubled comma or a trailing comma gives an empty entry and refuses the
        // whole order.
        if (entry.isEmpty())
            return refuse();
        if (const auto m = birthday.match(entry); m.hasMatch()) {
            // The expression is written anew without blanks and in upper case: "day( Schueler .
            // Geburtsdatum ) desc" becomes "DAY(Schueler.Geburtsdatum) DESC".
            // SchuelerListeSQLiteAnpassen finds it only in this blank-free spelling.
            QString e = m.captured(1).toUpper() + QStringLiteral("(Schueler.Geburtsdatum)");
            if (!m.captured(2).isEmpty())
                e += u' ' + m.captured(2).toUpper();
            out << e;
            continue;
        }
        const auto m = column.match(entry);
        if (!m.hasMatch())
            return refuse();
        // An entry without a table belongs to Schueler. For "Name DESC" group 2 is empty, so group
        // 1 holds the column; for "Klassen.Klasse" group 1 holds the table.
        QString table = m.captured(2).isEmpty() ? QStringLiteral("Schueler") : m.captured(1);
        QString name = m.captured(2).isEmpty() ? m.captured(1) : m.captured(2);
        const QString dir = m.captured(3).toUpper();
        QString expr;
        // Three names are no plain columns of the student in this list: the class comes from the
        // joined Klassen, and the two birthday names are select aliases, replaced here by their
        // expressions. With Klasse only the table changes, so it still goes through the column
        // check below.
        if (table.compare(u"Schueler", Qt::CaseInsensitive) == 0) {
            if (name.compare(u"Klasse", Qt::CaseInsensitive) == 0) {
                table = QStringLiteral("Klassen");
            } else if (name.compare(u"Geburtstag", Qt::CaseInsensitive) == 0) {
                expr = QStringLiteral("DAY(Schueler.Geburtsdatum)");
            } else if (name.compare(u"Geburtsmonat", Qt::CaseInsensitive) == 0) {
                expr = QStringLiteral("MONTH(Schueler.Geburtsdatum)");
            }
        }
        if (expr.isEmpty()) {
            const auto t = std::find_if(tables.cbegin(), tables.cend(), [&](const QString &known) {
                return known.compare(table, Qt::CaseInsensitive) == 0;
            });
            if (t == tables.cend())
                return refuse();
            // From here on the table is spelled as in SchuelerListeTabellen(), whatever case the
            // stored entry used; only the column keeps its stored spelling.
            const QString key = t->toLower();
            if (!columnsOf.contains(key)) {
                QSet<QString> names;
                for (const db::ColumnInfo &ci : connection.columns(*t))
                    names.insert(ci.name.toLower());
                columnsOf.insert(key, names);
            }
            // If the connection reports no columns for the table, its set is empty and every entry
            // on it is refused.
            if (!columnsOf.value(key).contains(name.toLower()))
                return refuse();
            expr = *t + u'.' + name;
        }
        if (!dir.isEmpty())
            expr += u' ' + dir;
        out << expr;
    }
    if (out.isEmpty())
        return false;
    orderBy = out.join(QStringLiteral(", "));
    return true;
}

TSchuelerListeSQL SchuelerListeSQL(db::Connection &connection, const QString &condition,
                                   const QVariantMap &params, const QString &storedSort)
{
    TSchuelerListeSQL r;
    r.sql = SchuelerListeBasisSQL();
    // The parentheses keep an OR inside the condition together: "A OR B" must not escape the AND
    // that joins it to the base text. The condition goes in as SQL text, so its values belong in
    // params.
    if (!condition.trimmed().isEmpty())
        r.sql += QStringLiteral(" AND (") + condition + u')';
    r.params = params;
    QString orderBy;
    if (storedSort.trimmed().isEmpty()) {
        orderBy = QString::fromLatin1(SchuelerStandardSortierung);
    } else if (!SchuelerSortierungPruefen(storedSort, connection, orderBy)) {
        // A refused sort still yields complete SQL in the default order; sortAccepted lets the
        // caller decide whether to use it.
        orderBy = QString::fromLatin1(SchuelerStandardSortierung);
        r.sortAccepted = false;
    }
    r.sql += QStringLiteral(" ORDER BY ") + orderBy;
    return r;
}

namespace {

bool openList(TDM1 &dm, const TSchuelerListeSQL &list, QString *error)
{
    db::Query *q = dm.qrySchueler;
    q->close();
    QString sql = list.sql;
    // The provider adjusts the text only for queries on its own conTessil connection; a query on
    // another connection gets the SQL as it was built.
    if (dmProvider && q->connection() == &dmProvider->conTessil)
        sql = dmProvider->AbfrageAnProvIDerAnpassen(sql, QStringLiteral("Schueler"), q);
    q->setSql(sql);
    q->clearParams();
    for (auto it = list.params.cbegin(); it != list.params.cend(); ++it)
        q->setParam(it.key(), it.value());
    if (q->open())
        return true;
    if (error)
        *error = q->lastError();
    return false;
}

void resetStoredSort()
{
    // Fields and wording change together so that the wording shown never describes another order.
    // The settings in memory change even when no save callback is set.
    TSchoolSettings &s = SchoolSettings();
    s.SchuelerSortierFelder = QString::fromLatin1(kStandardGespeichert);
    s.SchuelerSortierText = QString::fromLatin1(kStandardText);
    if (s.SchuelerSortierungSpeichern)
        s.SchuelerSortierungSpeichern(s.SchuelerSortierFelder, s.SchuelerSortierText);
}

} // namespace

// Tries the caller's list once and the fixed list of active students after that. Success therefore
// does not mean that the caller's condition was applied. When the first open fails and the second
// succeeds, *error still holds the first message, so go by the return value.
bool SchuelerListeOeffnen(TDM1 &dm, const QString &condition, const QVariantMap &params, QString *error)
{
    db::Connection *conn = dm.qrySchueler->connection();
    if (!conn) {
        if (error)
            *error = QStringLiteral("Keine Datenbankverbindung.");
        return false;
    }
    const TSchuelerListeSQL list =
        SchuelerListeSQL(*conn, condition, params, SchoolSettings().SchuelerSortierFelder);
    // A refused sort skips the first open altogether, although its SQL would carry the default
    // order.
    if (list.sortAccepted && openList(dm, list, error))
        return true;
    TSchuelerListeSQL fallback;
    // This text uses neither the caller's condition nor its parameters nor the stored sort, so an
    // error in one of them cannot repeat itself here.
    fallback.sql = SchuelerListeBasisSQL() +
                   QStringLiteral(" AND Schueler.Status=2 AND Schueler.Geloescht=:Geloescht ORDER BY ") +
                   QString::fromLatin1(SchuelerStandardSortierung);
    fallback.params.insert(QStringLiteral("Geloescht"), QStringLiteral("-"));
    // Resetting before the second open means that the next call starts with the default sort and
    // can apply its own condition again. An open that failed for a reason other than the sort
    // resets it too.
    resetStoredSort();
    return openList(dm, fallback, error);
}

// strftime returns text such as "03"; the cast makes it the number 3, so comparing and sorting
// work as with MONTH and DAY. A birthday of 2010-03-09 gives month 3 and day 9. Only the exact
// text without blanks is replaced, in upper or lower case.
QString SchuelerListeSQLiteAnpassen(const QString &sql)
{
    QString out = sql;
    out.replace(QStringLiteral("MONTH(Schueler.Geburtsdatum)"),
                QStringLiteral("cast( strftime( '%m', Schueler.Geburtsdatum) as integer)"),
                Qt::CaseInsensitive);
    out.replace(QStringLiteral("DAY(Schueler.Geburtsdatum)"),
                QStringLiteral("cast( strftime( '%d', Schueler.Geburtsdatum) as integer)"),
                Qt::CaseInsensitive);
    return out;
}

QStringList SchuelerSchreibSpalten()
{
    // The adjacent literals form one string that is split at single blanks. Each piece but the
    // last must end in a blank, or two names would merge ("HausNr" and "HausNrZusatz" into one); a
    // blank after the last name would add an empty column.
    static const QStringList columns =
        QStringLiteral(
            "ID Schuljahresabschnitts_ID GU_ID SrcID IDext Status Name Vorname Zusatz Geburtsname "
            "Strassenname HausNr "
            "HausNrZusatz Ort_ID Ortsteil_ID Telefon Email Fax Geburtsdatum Geburtsort Volljaehrig "
            "Geschlecht StaatKrz "
            "StaatKrz2 Aussiedler Religion_ID Religionsabmeldung Religionsanmeldung Bafoeg Sportbefreiung_ID "
            "Fahrschueler_ID Haltestelle_ID SchulpflichtErf Aufnahmedatum Einschulungsjahr "
            "Einschulungsart_ID LSSchulNr "
            "LSSchulformSIM LSJahrgang LSSchulEntlassDatum LSVersetzung LSFachklKennung LSFachklSIM "
            "LSEntlassgrund "
            "LSEntlassArt LSKlassenart LSRefPaed Entlassjahrgang Entlassjahrgang_ID Entlassdatum "
            "Entlassgrund "
            "Entlassart SchulwechselNr Schulwechseldatum Geloescht Gesperrt ModifiziertAm ModifiziertVon "
            "Markiert JVA "
            "KeineAuskunft Beruf AbschlussDatum BeginnBildungsgang DurchschnittsNote LSSGL LSSchulform "
            "KonfDruck "
            "DSN_Text Berufsabschluss LSSGL_SIM BerufsschulpflErf StatusNSJ FachklasseNSJ_ID BuchKonto "
            "VerkehrsspracheFamilie JahrZuzug DauerKindergartenbesuch VerpflichtungSprachfoerderkurs "
            "TeilnahmeSprachfoerderkurs SchulbuchgeldBefreit GeburtslandSchueler GeburtslandVater "
            "GeburtslandMutter "
            "Uebergangsempfehlung_JG5 ErsteSchulform_SI JahrWechsel_SI JahrWechsel_SII Migrationshintergrund "
            "ExterneSchulNr Kindergarten_ID LetzterBerufsAbschluss LetzterAllgAbschluss Land Duplikat "
            "EinschulungsartASD DurchschnittsnoteFHR DSN_FHR_Text Eigenanteil BKAZVO HatBerufsausbildung "
            "Ausweisnummer "
            "EPJahre LSBemerkung WechselBestaetigt DauerBildungsgang AnmeldeDatum MeisterBafoeg "
            "OnlineAnmeldung "
            "Dokumentenverzeichnis Berufsqualifikation EndeEingliederung SchulEmail EndeAnschlussfoerderung "
            "MasernImpfnachweis Lernstandsbericht SprachfoerderungVon SprachfoerderungBis "
            "EntlassungBemerkung "
            "CredentialID FotoVorhanden NeuZugewandert")
            .split(u' ');
    return columns;
}

// Derives the statements from one column list, so names and placeholders cannot drift apart. For
// the column Name the loop yields ":Name" for the INSERT and "Name=:Name" for the UPDATE.
void SchuelerSchreibAnweisungenSetzen(db::Query *query)
{
    const QStringList cols = SchuelerSchreibSpalten();
    QStringList values, sets;
    for (const QString &c : cols) {
        values << u':' + c;
        sets << c + QStringLiteral("=:") + c;
    }
    query->setInsertSql(QStringLiteral("INSERT INTO Schueler (") + cols.join(QStringLiteral(", ")) +
                        QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + u')');
    // ID is among the columns set, so the row is found by :OLD_ID: changing the ID from 5 to 9
    // sets ID=9 where ID=5. The refresh below looks for :ID instead, since the row then carries
    // the new value.
    query->setModifySql(QStringLiteral("UPDATE Schueler SET ") + sets.join(QStringLiteral(", ")) +
                        QStringLiteral(" WHERE ID=:OLD_ID"));
    query->setDeleteSql(QStringLiteral("DELETE FROM Schueler WHERE ID=:OLD_ID"));
    // The refresh reads back ZusatzNachname (written elsewhere) and not NeuZugewandert.
    QStringList back = cols;
    back.removeAll(QStringLiteral("NeuZugewandert"));
    back << QStringLiteral("ZusatzNachname");
    query->setRefreshSql(QStringLiteral("SELECT ") + back.join(QStringLiteral(", ")) +
                         QStringLiteral(" FROM Schueler WHERE ID=:ID"));
    // Several desks edit the same students: what another one saved meanwhile is not written back
    // with the values this card read; the same field changed on both is named before it is.
    query->setMergeChangesMeanwhile(true,
                                    {QStringLiteral("ModifiziertAm"), QStringLiteral("ModifiziertVon")});
}

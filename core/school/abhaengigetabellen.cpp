/*
 * Turns static lists of tables into DELETE and UPDATE statements and runs them for one student or
 * teacher. SchuelerDatenLoeschen and LehrerDatenLoeschen hand their list to loeschen, which gets
 * each statement from LoeschBefehl and stops at the first failure. List order matters, because the
 * subqueries find child rows through parent rows that must still exist at that moment.
 * LehrerVerweiseLoesen works on columns elsewhere that name a teacher and opens no transaction.
 * Sicherungspunkt lets a caller take back one person's changes inside a larger transaction.
 */
#include "core/school/abhaengigetabellen.h"

#include <memory>

#include "core/db/connection.h"

namespace school {

namespace {

using VK = TVerknuepfung;

// Writes fehler only on failure, so its content says nothing after a success. The pointer may be
// null.
bool ausfuehren(db::Connection &c, const QString &sql, const QVariantList &werte, QString *fehler)
{
    if (c.execute(sql, werte))
        return true;
    if (fehler)
        *fehler = c.lastErrorText();
    return false;
}

// Shared loop behind both public deletions. When it opened the transaction itself, an early return
// destroys tx without a commit.
bool loeschen(db::Connection &c, const QList<TAbhaengigeTabelle> &liste, qint64 id, bool mitErziehern,
              const TTabellenAuswahl &auswahl, QString *fehler)
{
    // Inside a caller's transaction its commit or rollback decides.
    std::unique_ptr<db::Transaction> tx;
    if (!c.inTransaction()) {
        tx = std::make_unique<db::Transaction>(c);
        if (!tx->isActive()) {
            if (fehler)
                *fehler = c.lastErrorText();
            return false;
        }
    }
    for (const TAbhaengigeTabelle &t : liste) {
        // An empty std::function tests as false and would throw if called, so auswahl is checked
        // before it is used. Entries marked NurMitErziehern are skipped while the guardians stay.
        if ((t.NurMitErziehern && !mitErziehern) || (auswahl && !auswahl(t)))
            continue;
        QVariantList werte;
        const QString sql = LoeschBefehl(t, id, werte);
        if (!ausfuehren(c, sql, werte, fehler))
            return false;
    }
    // In a caller's transaction tx is null. True then means only that the statements ran, not that
    // anything is committed.
    if (tx && !tx->commit()) {
        if (fehler)
            *fehler = c.lastErrorText();
        return false;
    }
    return true;
}

} // namespace

// Keep each entry ahead of the table its subquery reads: grade details before
// SchuelerLeistungsdaten, guardians' group rows before SchuelerErzAdr, and
// SchuelerLernabschnittsdaten last because the term and grade entries all look it up.
// SchuelerAnkreuzfloskeln stands here twice, since its rows are found by term and also by student.
const QList<TAbhaengigeTabelle> &SchuelerTabellen()
{
    // Every school form's tables: a student who changed form keeps rows of the old one.
    static const QList<TAbhaengigeTabelle> liste = {
        {"SchuelerEinzelleistungen", "Leistung_ID", VK::Leistung, false},
        {"SchuelerLeistungsdaten", "Abschnitt_ID", VK::Abschnitt, false},
        {"SchuelerFehlstunden", "Abschnitt_ID", VK::Abschnitt, false},
        {"SchuelerLD_PSFachBem", "Abschnitt_ID", VK::Abschnitt, false},
        {"SchuelerAnkreuzfloskeln", "Abschnitt_ID", VK::Abschnitt, false},
        {"SchuelerZuweisungen", "Abschnitt_ID", VK::Abschnitt, false},
        {"SchuelerKAoADaten", "Abschnitt_ID", VK::Abschnitt, false},
        {"SchuelerFoerderempfehlungen", "Abschnitt_ID", VK::Abschnitt, false},
        {"SchuelerAnkreuzfloskeln", "Schueler_ID", VK::Schueler, false},
        {"Kurs_Schueler", "Schueler_ID", VK::Schueler, false},
        {"SchuelerAbiFaecher", "Schueler_ID", VK::Schueler, false},
        {"SchuelerAbitur", "Schueler_ID", VK::Schueler, false},
        {"SchuelerFHRFaecher", "Schueler_ID", VK::Schueler, false},
        {"SchuelerFHR", "Schueler_ID", VK::Schueler, false},
        {"SchuelerBKFaecher", "Schueler_ID", VK::Schueler, false},
        {"SchuelerBKAbschluss", "Schueler_ID", VK::Schueler, false},
        {"SchuelerZP10", "Schueler_ID", VK::Schueler, false},
        {"SchuelerSprachenfolge", "Schueler_ID", VK::Schueler, false},
        {"SchuelerSprachpruefungen", "Schueler_ID", VK::Schueler, false},
        {"SchuelerMerkmale", "Schueler_ID", VK::Schueler, false},
        {"Schueler_ST_Merkmale", "Schueler_ID", VK::Schueler, false},
        {"SchuelerVermerke", "Schueler_ID", VK::Schueler, false},
        {"SchuelerDatenschutz", "Schueler_ID", VK::Schueler, false},
        // The access rows are found through the platform rows, so they go first.
        {"CredentialsLernplattformen", "ID", VK::SchuelerZugang, false},
        {"SchuelerLernplattform", "SchuelerID", VK::Schueler, false},
        {"SchuelerFotos", "Schueler_ID", VK::Schueler, false},
        {"SchuelerGSDaten", "Schueler_ID", VK::Schueler, false},
        {"SchuelerAnmeldungen", "GU_ID", VK::SchuelerGuid, false},
        {"SchuelerWiedervorlage", "Schueler_ID", VK::Schueler, false},
        {"Schueler_1", "Schueler_ID", VK::Schueler, false},
        {"ABP_SchuelerFehlerMeldungen", "Schueler_ID", VK::Schueler, false},
        {"SFK_Daten_Schultraeger", "TessilSchueler_ID", VK::Schueler, false},
        {"SchuelerAbgaenge", "Schueler_ID", VK::Schueler, false},
        {"Schueler_AllgAdr", "Schueler_ID", VK::Schueler, false},
        {"SchuelerListe_Inhalt", "Schueler_ID", VK::Schueler, false},
        {"Personengruppen_Personen", "Person_ID", VK::ErzieherPerson, false},
        {"SchuelerTelefone", "Schueler_ID", VK::Schueler, true},
        {"SchuelerErzAdr", "Schueler_ID", VK::Schueler, true},
        {"Personengruppen_Personen", "Person_ID", VK::SchuelerPerson, false},
        {"SchuelerLernabschnittsdaten", "Schueler_ID", VK::Schueler, false},
    };
    return liste;
}

// LehrerAnrechnung, LehrerEntlastung and LehrerMehrleistung are listed by term and again by
// teacher, so rows linked in just one of these ways are found too. The term entries must precede
// LehrerAbschnittsdaten, and the access rows must precede LehrerLernplattform.
const QList<TAbhaengigeTabelle> &LehrerTabellen()
{
    static const QList<TAbhaengigeTabelle> liste = {
        {"LehrerAnrechnung", "Abschnitt_ID", VK::LehrerAbschnitt, false},
        {"LehrerEntlastung", "Abschnitt_ID", VK::LehrerAbschnitt, false},
        {"LehrerMehrleistung", "Abschnitt_ID", VK::LehrerAbschnitt, false},
        {"LehrerFunktionen", "Abschnitt_ID", VK::LehrerAbschnitt, false},
        {"LehrerAnrechnung", "Lehrer_ID", VK::Lehrer, false},
        {"LehrerEntlastung", "Lehrer_ID", VK::Lehrer, false},
        {"LehrerMehrleistung", "Lehrer_ID", VK::Lehrer, false},
        {"LehrerAbschnittsdaten", "Lehrer_ID", VK::Lehrer, false},
        {"LehrerFotos", "Lehrer_ID", VK::Lehrer, false},
        {"LehrerLehramtLehrbef", "Lehrer_ID", VK::Lehrer, false},
        {"LehrerLehramtFachr", "Lehrer_ID", VK::Lehrer, false},
        {"LehrerLehramt", "Lehrer_ID", VK::Lehrer, false},
        {"LehrerDatenschutz", "LehrerID", VK::Lehrer, false},
        {"CredentialsLernplattformen", "ID", VK::LehrerZugang, false},
        {"LehrerLernplattform", "LehrerID", VK::Lehrer, false},
        {"LehrerNotenmodulCredentials", "Lehrer_ID", VK::Lehrer, false},
        {"Personengruppen_Personen", "Person_ID", VK::LehrerPerson, false},
    };
    return liste;
}

// Has to agree with the subqueries in LoeschBefehl. For a grade detail it names the direct parent,
// SchuelerLeistungsdaten, although the statement goes on to the term rows.
const char *ElternTabelle(const TAbhaengigeTabelle &t)
{
    switch (t.Art) {
    case VK::Leistung:
        return "SchuelerLeistungsdaten";
    case VK::Abschnitt:
        return "SchuelerLernabschnittsdaten";
    case VK::ErzieherPerson:
        return "SchuelerErzAdr";
    case VK::SchuelerZugang:
        return "SchuelerLernplattform";
    case VK::LehrerAbschnitt:
        return "LehrerAbschnittsdaten";
    case VK::LehrerZugang:
        return "LehrerLernplattform";
    // These kinds hang on the person directly. They are spelled out instead of using a default, so
    // that a compiler can warn when a new kind is not handled.
    case VK::Schueler:
    case VK::SchuelerPerson:
    case VK::SchuelerGuid:
    case VK::Lehrer:
    case VK::LehrerPerson:
        break;
    }
    return nullptr;
}

// Rows are deleted in KlassenLehrer, KursLehrer and Schulleitung; elsewhere only the column is
// cleared. A table with two such columns needs two entries, as SchuelerLeistungsdaten has, because
// each column is cleared on its own.
const QList<TLehrerVerweis> &LehrerVerweise()
{
    static const QList<TLehrerVerweis> liste = {
        {"SchuelerLeistungsdaten", "Fachlehrer_ID", false},
        {"SchuelerLeistungsdaten", "Zusatzkraft_ID", false},
        {"KlassenLehrer", "Lehrer_ID", true},
        {"EigeneSchule_Abteilungen", "AbteilungsLeiter_ID", false},
        {"Kurse", "Lehrer_ID", false},
        {"KursLehrer", "Lehrer_ID", true},
        {"SchuelerFehlstunden", "Lehrer_ID", false},
        {"Schulleitung", "LehrerID", true},
        {"SchuelerEinzelleistungen", "Lehrer_ID", false},
        {"Schueler_AllgAdr", "Betreuungslehrer_ID", false},
        {"SchuelerFoerderempfehlungen", "Lehrer_ID", false},
        {"SchuelerAbiFaecher", "Fachlehrer_ID", false},
        {"SchuelerBKFaecher", "Fachlehrer_ID", false},
        {"SchuelerZP10", "Fachlehrer_ID", false},
        {"SchuelerLernabschnittsdaten", "Sonderpaedagoge_ID", false},
    };
    return liste;
}

// The deletion routines do not consult this list, so an entry here protects nothing by itself; it
// records the reason.
const QList<TNichtGeloescht> &NichtGeloeschteVerweise()
{
    static const QList<TNichtGeloescht> liste = {
        {"Schuljahresabschnitte", "VorigerAbschnitt_ID", "links the school's terms to each other, no person"},
        {"Schuljahresabschnitte", "FolgeAbschnitt_ID", "links the school's terms to each other, no person"},
        {"Schueler", "Fahrschueler_ID", "names the kind of school transport from its catalogue, no person"},
        {"EigeneSchule_FachTeilleistungen", "Teilleistung_ID",
         "names a kind of partial mark from its catalogue, no person"},
        {"Benutzer", "Lehrer_ID",
         "a program account, kept and changed only by the user administration on the server"},
    };
    return liste;
}

// Table and column names are inserted as text, since SQL placeholders cannot stand for
// identifiers; the ID is bound. For SchuelerFehlstunden and ID 17 the result is DELETE FROM
// SchuelerFehlstunden WHERE Abschnitt_ID IN (SELECT A.ID FROM SchuelerLernabschnittsdaten A WHERE
// A.Schueler_ID=?), with 17 as the one value.
QString LoeschBefehl(const TAbhaengigeTabelle &t, qint64 personID, QVariantList &werte)
{
    static const QString abschnitte =
        QStringLiteral("SELECT A.ID FROM SchuelerLernabschnittsdaten A WHERE A.Schueler_ID=?");
    static const QString lehrerAbschnitte =
        QStringLiteral("SELECT A.ID FROM LehrerAbschnittsdaten A WHERE A.Lehrer_ID=?");
    const QString kopf =
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(t.Tabelle), QLatin1String(t.Spalte));
    // Replaces whatever the caller's list held. The values must stay in the order of the question
    // marks, so the person's ID comes first and the person-group kinds append their PersonArt
    // after it.
    werte = {personID};
    switch (t.Art) {
    case VK::Schueler:
    case VK::Lehrer:
        return kopf + QStringLiteral("=?");
    case VK::Abschnitt:
        return kopf + QStringLiteral(" IN (") + abschnitte + QLatin1Char(')');
    case VK::LehrerAbschnitt:
        return kopf + QStringLiteral(" IN (") + lehrerAbschnitte + QLatin1Char(')');
    // Two steps up: the grade rows are found through the student's term rows, so both parent
    // tables must still be filled.
    case VK::Leistung:
        return kopf +
               QStringLiteral(" IN (SELECT L.ID FROM SchuelerLeistungsdaten L WHERE L.Abschnitt_ID IN (") +
               abschnitte + QStringLiteral("))");
    case VK::ErzieherPerson:
        werte << QStringLiteral("E");
        return kopf + QStringLiteral(
                          " IN (SELECT E.ID FROM SchuelerErzAdr E WHERE E.Schueler_ID=?) AND PersonArt=?");
    // Person_ID holds IDs of students, guardians and teachers alike. Without PersonArt, deleting
    // student 5 would also remove the group rows of teacher 5.
    case VK::SchuelerPerson:
        werte << QStringLiteral("S");
        return kopf + QStringLiteral("=? AND PersonArt=?");
    case VK::LehrerPerson:
        werte << QStringLiteral("L");
        return kopf + QStringLiteral("=? AND PersonArt=?");
    // Reads the student's own row in Schueler, so this must run before that row is deleted.
    // Without a GU_ID the subquery is empty and nothing is removed.
    case VK::SchuelerGuid:
        return kopf +
               QStringLiteral(" IN (SELECT S.GU_ID FROM Schueler S WHERE S.ID=? AND S.GU_ID IS NOT NULL)");
    // Platform rows without a CredentialID are left out of the subquery, as they name no access
    // row.
    case VK::SchuelerZugang:
        return kopf + QStringLiteral(" IN (SELECT P.CredentialID FROM SchuelerLernplattform P WHERE "
                                     "P.SchuelerID=? AND P.CredentialID IS NOT NULL)");
    case VK::LehrerZugang:
        return kopf + QStringLiteral(" IN (SELECT P.CredentialID FROM LehrerLernplattform P WHERE "
                                     "P.LehrerID=? AND P.CredentialID IS NOT NULL)");
    }
    // Each kind returns above, so this is reached only with a value outside the enumeration.
    return {};
}

// The row in Schueler itself is not in the list and remains for the caller to delete afterwards.
bool SchuelerDatenLoeschen(db::Connection &c, qint64 schuelerID, bool mitErziehern,
                           const TTabellenAuswahl &auswahl, QString *fehler)
{
    return loeschen(c, SchuelerTabellen(), schuelerID, mitErziehern, auswahl, fehler);
}

bool LehrerDatenLoeschen(db::Connection &c, qint64 lehrerID, const TTabellenAuswahl &auswahl, QString *fehler)
{
    // The value true has no effect here, as no teacher entry is marked NurMitErziehern.
    return loeschen(c, LehrerTabellen(), lehrerID, true, auswahl, fehler);
}

// Stops at the first failure and leaves the earlier changes in place, so a caller who wants all or
// nothing needs a transaction around it.
bool LehrerVerweiseLoesen(db::Connection &c, qint64 lehrerID, QString *fehler)
{
    for (const TLehrerVerweis &v : LehrerVerweise()) {
        // The UPDATE uses %2 twice and arg fills in both places. The WHERE part keeps references
        // to other teachers untouched.
        const QString sql = v.ZeileLoeschen ? QStringLiteral("DELETE FROM %1 WHERE %2=?")
                                                  .arg(QLatin1String(v.Tabelle), QLatin1String(v.Spalte))
                                            : QStringLiteral("UPDATE %1 SET %2=NULL WHERE %2=?")
                                                  .arg(QLatin1String(v.Tabelle), QLatin1String(v.Spalte));
        if (!ausfuehren(c, sql, {lehrerID}, fehler))
            return false;
    }
    return true;
}

// If the statement fails the object stays inactive and protects nothing, so check isActive before
// changing data.
Sicherungspunkt::Sicherungspunkt(db::Connection &c) : m_c(c)
{
    // One name is enough: savepoints of the same name nest, the innermost one answers.
    m_aktiv = m_c.execute(QStringLiteral("SAVEPOINT tessil_person"));
}

// ROLLBACK TO undoes the changes but keeps the savepoint itself, hence the RELEASE after it. As
// the name is shared, nested objects must be destroyed innermost first, which block scope ensures.
Sicherungspunkt::~Sicherungspunkt()
{
    if (m_aktiv) {
        m_c.execute(QStringLiteral("ROLLBACK TO SAVEPOINT tessil_person"));
        m_c.execute(QStringLiteral("RELEASE SAVEPOINT tessil_person"));
    }
}

// Keeps the changes, though the surrounding transaction still decides about them. If the release
// fails the object stays active, returns false and rolls back in its destructor. A second call
// after a success returns false.
bool Sicherungspunkt::freigeben()
{
    if (!m_aktiv)
        return false;
    m_aktiv = !m_c.execute(QStringLiteral("RELEASE SAVEPOINT tessil_person"));
    return !m_aktiv;
}

} // namespace school

// The operations of the detail module that other parts call: lookup refresh, the section text
// of the signed-in user, the Abitur checks and the course-teacher test.

#include <QRegularExpression>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/util/messagedialog.h"
#include "signin/mtnuser.h"
#include "students/dm2.h"

// Tells the module's queries and four memory tables that the contents of lu_ds have changed, so
// that lookups reading from it are renewed. The memory tables are listed by hand, so another one
// with lookups has to be added to the list.
void TDM2::LookupListenAktualisieren(db::Dataset *lu_ds)
{
    if (!lu_ds)
        return;
    for (TDMQuery *q : std::as_const(m_queries))
        q->refreshLookupLists(lu_ds);
    for (db::MemTable *t : {mdKursartAllg, mtblSchuelerSprachenfolge, mtblSchuelerSP_FSP, mtblBelegteFaecher})
        t->refreshLookupLists(lu_ds);
}

// Sets the SQL of sections and grades for one user and leaves both queries closed; the caller
// opens them. User 7 gets sections with Hochrechnung 0, 7 or null.
void TDM2::LernAbschnittSQL(int UserID)
{
    // Sections with no projection mark are real sections: hiding them would let the section
    // object make a second main section for the term.
    qrySchuelerLernabschnitte->close();
    // COALESCE takes year and term from the section itself where the left join finds no term row.
    // Newest terms come first, and within a term WechselNr 0 precedes 1 and 2 because it sorts as
    // -32767.
    qrySchuelerLernabschnitte->setSql(QStringLiteral(
        "SELECT * FROM SchuelerLernabschnittsdaten LA LEFT JOIN Schuljahresabschnitte SJA ON "
        "LA.Schuljahresabschnitts_ID=SJA.ID WHERE Schueler_ID=:SID AND (Hochrechnung IN (0, :UID) OR "
        "Hochrechnung IS NULL) ORDER BY COALESCE(SJA.Jahr, LA.Jahr) desc, COALESCE(SJA.Abschnitt, "
        "LA.Abschnitt) desc, CASE WHEN LA.WechselNr = 0 THEN -32767 ELSE LA.WechselNr END"));
    qrySchuelerLernabschnitte->setParam(QStringLiteral("UID"), qint64(UserID));
    qrySchuelerLeistungen->close();
    qrySchuelerLeistungen->setSql(
        QStringLiteral("SELECT * FROM SchuelerLeistungsdaten WHERE Abschnitt_ID=:ID AND (Hochrechnung>=0 OR "
                       "Hochrechnung IS NULL) ORDER BY Sortierung"));
}

// AbiFaecher is a string of permitted digits and the test is a substring search: "34" accepts "3"
// and "4", and the message reads "3.-4.".
bool TDM2::AbiFachPruefen(db::Field *fld, const QString &AbiFaecher, const QString &defval,
                          const QString &sval)
{
    db::Dataset *q = qrySchuelerAbiFaecher;
    const QString abiFach = q->fieldByName(QStringLiteral("AbiFach"))->asString();
    const bool ok = !abiFach.isEmpty() && AbiFaecher.contains(abiFach);
    if (!ok) {
        // front() and back() need a non-empty string, hence the question mark.
        const QString liste = AbiFaecher.isEmpty() ? QStringLiteral("?") : AbiFaecher;
        util::MessageDialog(
            QStringLiteral("Eingabe nur bei %1.-%2. Abiturfach erlaubt").arg(liste.front(), liste.back()),
            util::mtError, util::mbOK);
        if (sval != defval && fld) {
            // The field is reset only if the entry differs from the default; the second state test
            // covers an edit() that had no effect.
            if (q->state() == db::DatasetState::Browse)
                q->edit();
            if (q->state() != db::DatasetState::Browse)
                fld->setValue(defval.isEmpty() ? QVariant() : QVariant(defval));
        }
    }
    // Posts after acceptance and after a reset alike, but leaves a newly inserted row open.
    if (q->state() == db::DatasetState::Edit)
        q->post();
    return ok;
}

bool TDM2::AbiPruefungenVollstaendig(qint64 Schueler_ID)
{
    qryAnzahlAbiPruefungen->close();
    qryAnzahlAbiPruefungen->setParam(QStringLiteral("SID"), Schueler_ID);
    int anzahl = 0;
    if (qryAnzahlAbiPruefungen->open())
        anzahl = qryAnzahlAbiPruefungen->fieldByName(QStringLiteral("Anzahl"))->asInteger();
    qryAnzahlAbiPruefungen->close();
    // Exactly 4 counts as complete; a query that fails to open leaves 0 and leads to the message.
    if (anzahl == 4)
        return true;
    util::MessageDialog(QStringLiteral("Prüfungsergebnisse unvollständig"), util::mtError, util::mbOK);
    return false;
}

bool TDM2::InKursLehrerListe(qint64 Kurs_ID)
{
    // The teachers' abbreviations are compared with the login name; the leader is read through
    // Lehrer_ID, which the course editor keeps (Kurse.LehrerKrz it does not).
    QString login;
    // A login hook takes precedence over MtnUser, even if it returns an empty name.
    if (hooks.loginName)
        login = hooks.loginName();
    else if (MtnUser)
        login = MtnUser->Loginname();
    if (login.isEmpty() || Kurs_ID <= 0 || !m_connection)
        return false;
    QStringList kuerzel;
    db::ResultSet rs;
    if (m_connection->select(QStringLiteral("select L.Kuerzel from Kurse K, K_Lehrer L where K.ID=? and "
                                            "L.ID=K.Lehrer_ID"),
                             rs, {Kurs_ID}))
        for (const QVariantList &r : rs.rows)
            kuerzel << r.value(0).toString();
    if (m_connection->select(
            QStringLiteral("select KL.Anteil, L.Kuerzel from KursLehrer KL, K_Lehrer L where "
                           "L.ID=KL.Lehrer_ID and KL.Kurs_ID=?"),
            rs, {Kurs_ID}))
        for (const QVariantList &r : rs.rows)
            kuerzel << r.value(1).toString();
    kuerzel.removeAll(QString());
    // The enclosing commas force whole names to match: login "AB" is not found in ",ABC,XY,".
    const QString liste = QLatin1Char(',') + kuerzel.join(QLatin1Char(',')) + QLatin1Char(',');
    return liste.contains(QLatin1Char(',') + login + QLatin1Char(','));
}

// Rows below a student's sections: the row of further remarks, the tick-box phrases and the
// removal of a user's grade projections. Every operation is one transaction, values are bound.

#include <QProgressBar>
#include <QVariant>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "students/schueler.h"

namespace {

// Takes the first column of each row in row order, so a query passed through here must select the
// wanted ID first. An empty result gives an empty list, and the loops over it then do nothing.
QVariantList ids(const db::ResultSet &rs)
{
    QVariantList out;
    for (const QVariantList &r : rs.rows)
        out << r.value(0);
    return out;
}

// A transaction of its own unless the caller runs one already.
class EigeneTransaktion
{
public:
    // Whether the transaction is ours is decided once, before one is begun; asking the connection
    // again later would also report our own transaction as running.
    explicit EigeneTransaktion(db::Connection &c) : m_eigene(!c.inTransaction())
    {
        if (m_eigene)
            m_t = std::make_unique<db::Transaction>(c);
    }
    // Inside a caller's transaction this is true without any check. Otherwise it tells whether the
    // begin succeeded, so callers test it before their first statement.
    bool ok() const { return !m_eigene || (m_t && m_t->isActive()); }
    // Inside a caller's transaction nothing is committed here and the result is true: the changes
    // become permanent only when the caller commits.
    bool commit() { return !m_eigene || m_t->commit(); }

private:
    bool m_eigene;
    std::unique_ptr<db::Transaction> m_t;
};

} // namespace

// Adds the missing SchuelerLD_PSFachBem rows for the current school-year section. Sections that
// already have a row are passed over, so a repeated run adds only what is new. The first failed
// insert ends the run without a commit; there is no return value, so a failure shows only in the
// last message.
void TSchueler::AbschnittsBemerkungenAnlegen()
{
    db::Connection *con = Datenquelle()->connection();
    const int aktAbschnitt = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    db::ResultSet rs;
    // One row per section with WechselNr 0 of students in status 2 or 6 who are neither locked nor
    // deleted. The IDs are read in full before the writing starts, which also gives the progress
    // bar its range.
    if (!con->select(QStringLiteral("SELECT A.ID FROM SchuelerLernabschnittsdaten A, Schueler S, "
                                    "Schuljahresabschnitte SJA WHERE S.Status in (2,6) AND S.Gesperrt=:nein "
                                    "AND S.Geloescht=:nein AND A.Schueler_ID=S.ID AND "
                                    "A.Schuljahresabschnitts_ID=:sja AND SJA.ID=A.Schuljahresabschnitts_ID "
                                    "AND A.WechselNr=0 ORDER BY A.ID"),
                     rs,
                     QVariantMap{{QStringLiteral("nein"), QStringLiteral("-")},
                                 {QStringLiteral("sja"), aktAbschnitt}})) {
        setLastMessage(con->lastErrorText());
        return;
    }
    const QVariantList abschnitte = ids(rs);
    if (ProgressBar) {
        ProgressBar->setRange(0, int(abschnitte.size()));
        ProgressBar->setValue(0);
    }
    EigeneTransaktion t(*con);
    bool ok = t.ok();
    int n = 0;
    for (const QVariant &aid : abschnitte) {
        if (!ok)
            break;
        // An invalid value means that no row came back for this section; only then is one
        // inserted.
        const QVariant da = con->scalar(
            QStringLiteral("SELECT Abschnitt_ID FROM SchuelerLD_PSFachBem WHERE Abschnitt_ID=?"), {aid});
        // The database numbers the row: "highest + 1" collides with a second workplace.
        if (!da.isValid())
            ok = con->execute(QStringLiteral("INSERT INTO SchuelerLD_PSFachBem (Abschnitt_ID) VALUES (?)"),
                              {aid});
        if (ProgressBar)
            ProgressBar->setValue(++n);
    }
    if (ok)
        ok = t.commit();
    if (!ok)
        setLastMessage(con->lastErrorText());
    if (ProgressBar)
        ProgressBar->reset();
}

// An empty year group makes the overload below use the one stored with the student's section.
int TSchueler::AnkreuzfloskelnHolen(qint64 schuelerID, qint64 abschnittID)
{
    return AnkreuzfloskelnHolen(schuelerID, abschnittID, QString());
}

// Assigns the active phrases that fit the student's section and returns how many were inserted. 0
// can mean an error, no matching section or nothing new; for a database error the last message is
// set as well.
int TSchueler::AnkreuzfloskelnHolen(qint64 schuelerID, qint64 abschnittID, const QString &jahrgang)
{
    db::Connection *con = Datenquelle()->connection();
    db::ResultSet rs;
    if (!con->select(
            QStringLiteral("select A.ID as Abschnitt_ID, J.ASDJahrgang, A.ASDSchulgliederung, "
                           "SJA.Abschnitt from EigeneSchule_Jahrgaenge J, SchuelerLernabschnittsdaten A, "
                           "Schuljahresabschnitte SJA where A.WechselNr=0 and A.Schueler_ID=? and "
                           "A.Schuljahresabschnitts_ID=? and J.ID=A.Jahrgang_ID and "
                           "SJA.ID=A.Schuljahresabschnitts_ID"),
            rs, QVariantList{schuelerID, abschnittID})) {
        setLastMessage(con->lastErrorText());
        return 0;
    }
    if (rs.rows.isEmpty())
        return 0;
    const QVariantList &zeile = rs.rows.first();
    // Two different keys are in play: the parameter abschnittID is compared with
    // Schuljahresabschnitts_ID, while this is the ID of the student's own section row, which the
    // phrase rows refer to.
    const QVariant abschnitt = zeile.value(0);
    QString stufe = jahrgang.isEmpty() ? zeile.value(1).toString() : jahrgang;
    // E3 uses the phrases of E2, whether the value came from the section or from the caller.
    if (stufe == QLatin1String("E3"))
        stufe = QStringLiteral("E2");
    const QVariantMap werte{{QStringLiteral("jg"), stufe},
                            {QStringLiteral("sgl"), zeile.value(2).toString()},
                            {QStringLiteral("aktiv"), QStringLiteral("+")},
                            {QStringLiteral("abschnitt"), zeile.value(3).toInt()},
                            {QStringLiteral("aid"), abschnitt}};
    // Phrases with Abschnitt 0 fit every section; a section whose Abschnitt is 2 thus gets those
    // marked 0 and 2, but not 1. The text ends in "and", so a condition must follow it.
    const QString gemeinsam = QStringLiteral(
        "select AK.ID from K_Ankreuzfloskeln AK where AK.Jahrgang=:jg and (AK.Gliederung=:sgl or "
        "AK.Gliederung is null) and AK.Aktiv=:aktiv and AK.Abschnitt in (0,:abschnitt) and ");
    // Leaves out phrases the section already has, so calling again creates no duplicates. It must
    // come last because it carries the sort order.
    const QString neu =
        QStringLiteral(" and AK.ID not in (select SAK.Floskel_ID from SchuelerAnkreuzfloskeln SAK "
                       "where SAK.Abschnitt_ID=:aid) order by AK.FachSortierung, AK.Sortierung");
    db::ResultSet fach, allgemein;
    // The first query finds phrases for subjects in the section's grade rows, the second those
    // without a subject. No phrase can meet both conditions, so the joined lists hold none twice.
    // IstASV is tested only for the subject phrases.
    if (!con->select(
            gemeinsam +
                QStringLiteral("AK.IstASV=0 and AK.Fach_ID in (select L.Fach_ID from "
                               "SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A where A.ID=:aid "
                               "and A.WechselNr=0 and L.Abschnitt_ID=A.ID)") +
                neu,
            fach, werte) ||
        !con->select(gemeinsam + QStringLiteral("AK.Fach_ID is null") + neu, allgemein, werte)) {
        setLastMessage(con->lastErrorText());
        return 0;
    }
    EigeneTransaktion t(*con);
    if (!t.ok()) {
        setLastMessage(con->lastErrorText());
        return 0;
    }
    int anzahl = 0;
    // A failed insert does not end the loop: it leaves its message and is not counted, and the
    // remaining phrases are still tried. All five levels start as "-".
    for (const QVariant &floskel : ids(fach) + ids(allgemein)) {
        if (con->execute(QStringLiteral("insert into SchuelerAnkreuzfloskeln (Abschnitt_ID,Floskel_ID,Stufe1,"
                                        "Stufe2,Stufe3,Stufe4,Stufe5) values (:aid,:fid,:n,:n,:n,:n,:n)"),
                         QVariantMap{{QStringLiteral("aid"), abschnitt},
                                     {QStringLiteral("fid"), floskel},
                                     {QStringLiteral("n"), QStringLiteral("-")}}))
            ++anzahl;
        else
            setLastMessage(con->lastErrorText());
    }
    if (!t.commit()) {
        setLastMessage(con->lastErrorText());
        return 0;
    }
    return anzahl;
}

// Here too abschnittID is the school-year section. Without "alle" only phrases whose catalogue
// entry is inactive are removed. When the student has no such section, the subquery yields NULL,
// nothing is deleted and the result is still true.
bool TSchueler::AnkreuzfloskelnLoeschen(qint64 schuelerID, qint64 abschnittID, bool alle)
{
    db::Connection *con = Datenquelle()->connection();
    QString sql =
        QStringLiteral("delete from SchuelerAnkreuzfloskeln where Abschnitt_ID=(select LA.ID from "
                       "SchuelerLernabschnittsdaten LA where LA.WechselNr=0 and LA.Schueler_ID=:sid and "
                       "LA.Schuljahresabschnitts_ID=:sja)");
    QVariantMap werte{{QStringLiteral("sid"), schuelerID}, {QStringLiteral("sja"), abschnittID}};
    if (!alle) {
        sql += QStringLiteral(
            " and Floskel_ID in (select AKF.ID from K_Ankreuzfloskeln AKF where AKF.Aktiv=:nein)");
        werte.insert(QStringLiteral("nein"), QStringLiteral("-"));
    }
    if (!con->execute(sql, werte)) {
        setLastMessage(con->lastErrorText());
        return false;
    }
    return true;
}

bool TSchueler::HochrechnungenLoeschen(qint64 schuelerID, qint64 benutzerID)
{
    // 0 is the mark that the first statement below gives to rows no longer projected. Running the
    // deletes with it would remove ordinary sections and their grades.
    if (benutzerID == 0)
        return true;
    db::Connection *con = Datenquelle()->connection();
    // A student ID of 0 or less means all students; the filter and its bound value are then both
    // left out.
    const bool alle = schuelerID <= 0;
    // Limits a grade statement to the student's sections.
    const QString nurSchueler =
        alle ? QString()
             : QStringLiteral(" AND EXISTS (SELECT A.ID FROM SchuelerLernabschnittsdaten A WHERE "
                              "A.ID=SchuelerLeistungsdaten.Abschnitt_ID AND A.Schueler_ID=:sid)");
    QVariantMap werte{{QStringLiteral("user"), benutzerID}};
    if (!alle)
        werte.insert(QStringLiteral("sid"), schuelerID);
    const QStringList anweisungen{
        // A real row the projection filled loses that grade again.
        QStringLiteral(
            "UPDATE SchuelerLeistungsdaten SET Hochrechnung=0, NotenKrz=NULL, HochrechnungStatus=NULL "
            "WHERE Hochrechnung=:user AND HochrechnungStatus=:e") +
            nurSchueler,
        QStringLiteral(
            "DELETE FROM SchuelerLeistungsdaten WHERE Hochrechnung=:user AND HochrechnungStatus=:i") +
            nurSchueler,
        // Grade rows of a projection section go with it, whatever their mark.
        QStringLiteral("DELETE FROM SchuelerLeistungsdaten WHERE Abschnitt_ID IN (SELECT A.ID FROM "
                       "SchuelerLernabschnittsdaten A WHERE A.Hochrechnung=:user") +
            (alle ? QString() : QStringLiteral(" AND A.Schueler_ID=:sid")) + QStringLiteral(")"),
        QStringLiteral("DELETE FROM SchuelerLernabschnittsdaten WHERE Hochrechnung=:user") +
            (alle ? QString() : QStringLiteral(" AND Schueler_ID=:sid")),
    };
    // All four statements get the same map, although the last two use neither status.
    werte.insert(QStringLiteral("e"), QStringLiteral("E"));
    werte.insert(QStringLiteral("i"), QStringLiteral("I"));
    EigeneTransaktion t(*con);
    bool ok = t.ok();
    // The first failure skips the remaining statements and the commit.
    for (const QString &sql : anweisungen) {
        if (!ok)
            break;
        ok = con->execute(sql, werte);
    }
    if (ok)
        ok = t.commit();
    if (!ok)
        setLastMessage(con->lastErrorText());
    return ok;
}

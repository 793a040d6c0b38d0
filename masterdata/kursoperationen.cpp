/*
 * Writes courses, and the students' subject rows that refer to them, through a connection owned by
 * the caller. The writing commands hand their work as a lambda to inTransaktion, which turns a
 * false return into a rollback of its own transaction and an error text. Copying reads courses
 * into plain value entries and pasting makes new rows from them, so the entries stay usable even
 * if the source courses change in between. The error text stays until the next command that enters
 * inTransaktion clears it or another failure replaces it.
 */
#include "masterdata/kursoperationen.h"

#include "core/db/connection.h"
#include "core/db/sqlutils.h"
#include "students/schuelerleistung.h"

namespace {

// The text form stored in Jahrgaenge and compared with it: no spaces, the order kept, so 7 and 8
// give "7,8".
QString liste(const QList<qint64> &ids)
{
    QStringList teile;
    for (qint64 id : ids)
        teile << QString::number(id);
    return teile.join(QLatin1Char(','));
}

// "?, ?, ?" for the IDs, which are bound.
QString platzhalter(const QList<qint64> &ids, QVariantList &werte)
{
    // The IDs are appended to the values already there, so whatever belongs to earlier
    // placeholders of the statement must be in the list before this call.
    QStringList p;
    for (qint64 id : ids) {
        p << QStringLiteral("?");
        werte << id;
    }
    return p.join(QStringLiteral(", "));
}

} // namespace

// Runs the work inside the caller's transaction if one is open, else inside its own. The lambda
// returns false to give up and may set m_fehler itself beforehand.
template <typename F> bool TKursOperationen::inTransaktion(F &&arbeit)
{
    m_fehler.clear();
    const bool eigene = !m_connection->inTransaction();
    if (eigene && !m_connection->begin()) {
        m_fehler = m_connection->lastErrorText();
        return false;
    }
    bool ok = arbeit();
    // A text set by the work is more precise and is kept; otherwise the connection's error is
    // taken here, before the rollback makes another call on the connection.
    if (!ok && m_fehler.isEmpty())
        m_fehler = m_connection->lastErrorText();
    // A refused commit counts as a failure like any other and leads into the rollback below.
    if (ok && eigene && !m_connection->commit()) {
        m_fehler = m_connection->lastErrorText();
        ok = false;
    }
    // A transaction of the caller is left open with whatever the work had already written, so the
    // caller must roll it back after a false return.
    if (!ok && eigene)
        m_connection->rollback();
    return ok;
}

// Empty elements are skipped, so ",7,,8," gives 7 and 8, and an empty text gives an empty list and
// true. After false, the list holds the IDs read before the bad element and should not be used.
bool TKursOperationen::IdListe(const QString &text, QList<qint64> &ids)
{
    ids.clear();
    for (const QString &teil : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = teil.trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        ids << id;
    }
    return true;
}

QString TKursOperationen::NeuerKursFehler(const TNeuerKurs &kurs)
{
    if (kurs.kurzBez.trimmed().isEmpty())
        return QStringLiteral("Bitte geben Sie eine Kursbezeichnung ein");
    if (kurs.fachId <= 0)
        return QStringLiteral("Bitte wählen Sie ein Fach aus");
    if (kurs.kursartAllg.trimmed().isEmpty())
        return QStringLiteral("Bitte wählen Sie eine Kursart aus");
    if (kurs.wochenStd == 0)
        return QStringLiteral("Bitte geben Sie die Dauer ein");
    return QString();
}

bool TKursOperationen::NeuerKursDuplikat(const TNeuerKurs &kurs)
{
    QString sql = QStringLiteral("select count(*) from Kurse where Schuljahresabschnitts_ID=? and KurzBez=?");
    QVariantList werte{kurs.sjaId, kurs.kurzBez};
    // One grade level is stored in Jahrgang_ID and several as text in Jahrgaenge, so the
    // comparison must use the matching column. The text comparison depends on order: "7,8" doesn't
    // match "8,7".
    if (kurs.jahrgaenge.size() == 1) {
        sql += QStringLiteral(" and Jahrgang_ID=?");
        werte << kurs.jahrgaenge.first();
    } else {
        // No grade level compares with an empty list, which a stored NULL matches too.
        sql += QStringLiteral(" and coalesce(Jahrgaenge, '')=?");
        werte << liste(kurs.jahrgaenge);
    }
    return m_connection->scalar(sql, werte).toInt() > 0;
}

qint64 TKursOperationen::KursAnlegen(const TNeuerKurs &kurs)
{
    qint64 neu = 0;
    inTransaktion([&] {
        // Variants that stay unset are bound as NULL, so a course with several grade levels gets
        // no Jahrgang_ID and no ASDJahrgang.
        QVariant jahrgang, asd, jahrgaenge;
        if (kurs.jahrgaenge.size() == 1) {
            jahrgang = kurs.jahrgaenge.first();
            asd = m_connection->scalar(
                QStringLiteral("select ASDJahrgang from EigeneSchule_Jahrgaenge where ID=?"), {jahrgang});
        } else if (kurs.jahrgaenge.size() > 1) {
            jahrgaenge = liste(kurs.jahrgaenge);
        }
        // The key of the row this insert makes: another client's course cannot slip in between.
        for (int versuch = 0; versuch < 2; ++versuch) {
            // Another client can take this ID before the insert below runs. The second round then
            // draws a fresh one.
            const qint64 id =
                GetNextID(m_connection, QStringLiteral("Kurse"), QStringLiteral("ID"), &m_fehler);
            if (id <= 0)
                return false;
            if (m_connection->execute(
                    QStringLiteral(
                        "insert into Kurse (ID, Schuljahresabschnitts_ID, KurzBez, Jahrgang_ID, ASDJahrgang, "
                        "Jahrgaenge, Fach_ID, KursartAllg, WochenStd, WochenstdKL, Lehrer_ID, Sichtbar, "
                        "Fortschreibungsart, ZeugnisBez) "
                        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '+', ?, ?)"),
                    // the leader's hours are the course's, as the course object posts them
                    {id, kurs.sjaId, kurs.kurzBez.trimmed(), jahrgang, asd, jahrgaenge, kurs.fachId,
                     kurs.kursartAllg, kurs.wochenStd, kurs.wochenStd,
                     kurs.lehrerId > 0 ? QVariant(kurs.lehrerId) : QVariant(),
                     QString(kurs.fortschreibungsart),
                     kurs.zeugnisBez.isEmpty() ? QVariant() : QVariant(kurs.zeugnisBez)})) {
                neu = id;
                return true;
            }
            // Only a key collision justifies another round; a different error would come back with
            // a new ID too. After two collisions the work gives up.
            if (!m_connection->lastError().isDuplicateKey())
                return false;
        }
        return false;
    });
    return neu;
}

bool TKursOperationen::JahrgaengeSetzen(const QList<qint64> &kursIds, const QList<qint64> &jahrgaenge)
{
    return inTransaktion([&] {
        for (qint64 id : kursIds) {
            bool ok = false;
            // Each branch writes both columns, so that a course changing its form keeps nothing of
            // the old one: 7 alone sets Jahrgang_ID to 7 and Jahrgaenge to NULL, while 7 and 8 set
            // Jahrgaenge to "7,8" and Jahrgang_ID to NULL.
            if (jahrgaenge.size() == 1)
                ok = m_connection->execute(
                    QStringLiteral(
                        "update Kurse set Jahrgang_ID=?, Jahrgaenge=NULL, ASDJahrgang=(select ASDJahrgang "
                        "from EigeneSchule_Jahrgaenge where ID=?) where ID=?"),
                    {jahrgaenge.first(), jahrgaenge.first(), id});
            else if (jahrgaenge.size() > 1)
                ok = m_connection->execute(
                    QStringLiteral("update Kurse set Jahrgaenge=?, Jahrgang_ID=NULL where ID=?"),
                    {liste(jahrgaenge), id});
            else
                ok = m_connection->execute(
                    QStringLiteral("update Kurse set Jahrgang_ID=NULL, Jahrgaenge=NULL where ID=?"), {id});
            // One failing course ends the loop, and the rollback also takes back the courses
            // already changed.
            if (!ok)
                return false;
        }
        return true;
    });
}

bool TKursOperationen::FortschreibungsartSetzen(const QList<qint64> &kursIds, QChar art)
{
    // Checked before a transaction starts, so an unknown kind never reaches the database. The
    // message is set here because inTransaktion isn't entered.
    if (!QStringLiteral("KDBN").contains(art)) {
        m_fehler = QStringLiteral("Unbekannte Fortschreibungsart „%1“.").arg(art);
        return false;
    }
    return inTransaktion([&] {
        // The kind comes first because its placeholder stands in the SET part, ahead of the IDs in
        // the IN list.
        QVariantList werte{QString(art)};
        const QString in = platzhalter(kursIds, werte);
        // An empty list would give "in ()", which is not valid in common SQL dialects, so it
        // counts as done without a statement.
        return kursIds.isEmpty() ||
               m_connection->execute(
                   QStringLiteral("update Kurse set Fortschreibungsart=? where ID in (%1)").arg(in), werte);
    });
}

bool TKursOperationen::KursdatenBeiSchuelern(const QList<qint64> &kursIds)
{
    return inTransaktion([&] {
        for (qint64 id : kursIds) {
            db::ResultSet rs;
            if (!m_connection->select(
                    QStringLiteral("select WochenStd, Lehrer_ID, Fach_ID, SchulNr, KursartAllg from "
                                   "Kurse where ID=?"),
                    rs, {id}))
                return false;
            // A course that no longer exists is skipped and doesn't stop the others.
            if (rs.rows.isEmpty())
                continue;
            const QVariantList &k = rs.rows.first();
            // Assignments and values grow in step, and only for what the course has set, so an
            // empty course value never overwrites a student's. A course with 3 hours and nothing
            // else yields just "Wochenstunden=?" with the value 3.
            QStringList setzen;
            QVariantList werte;
            if (k[0].toInt() > 0) {
                setzen << QStringLiteral("Wochenstunden=?");
                werte << k[0].toInt();
            }
            if (!k[1].isNull() && k[1].toLongLong() != 0) {
                setzen << QStringLiteral("Fachlehrer_ID=?");
                werte << k[1].toLongLong();
            }
            if (k[2].toLongLong() > 0) {
                setzen << QStringLiteral("Fach_ID=?");
                werte << k[2].toLongLong();
            }
            if (k[3].toLongLong() > 0) {
                setzen << QStringLiteral("SchulNr=?");
                werte << k[3].toLongLong();
            }
            // With LK, GK or DK the students' own course kind stays as it is. Any other kind is
            // written together with the general kind derived from it, so that the two columns
            // agree.
            const QString art = k[4].toString();
            if (!art.isEmpty() && art != QLatin1String("LK") && art != QLatin1String("GK") &&
                art != QLatin1String("DK")) {
                setzen << QStringLiteral("Kursart=?") << QStringLiteral("KursartAllg=?");
                werte << art << TSchuelerLeistung::KursartAllgemein(art);
            }
            // Without an assignment the UPDATE would have an empty SET part and fail.
            if (setzen.isEmpty())
                continue;
            // The course ID is bound last, since the WHERE placeholder follows those of the SET
            // part.
            werte << id;
            if (!m_connection->execute(QStringLiteral("update SchuelerLeistungsdaten set %1 where Kurs_ID=?")
                                           .arg(setzen.join(QLatin1Char(','))),
                                       werte))
                return false;
        }
        return true;
    });
}

// A course that can't be read is left out without an error, so the result may be shorter than the
// list of IDs; callers should count the entries returned.
QList<TKursKopie> TKursOperationen::KurseKopieren(const QList<qint64> &kursIds)
{
    QList<TKursKopie> out;
    for (qint64 id : kursIds) {
        db::ResultSet rs;
        if (!m_connection->select(
                QStringLiteral("select KurzBez, Fach_ID, KursartAllg, Lehrer_ID, WochenStd, "
                               "ASDJahrgang, Jahrgang_ID, ZeugnisBez, Jahrgaenge from Kurse where ID=?"),
                rs, {id}) ||
            rs.rows.isEmpty())
            continue;
        const QVariantList &r = rs.rows.first();
        // The values are assigned by position, so the column order of the select and the member
        // order of TKursKopie must change together. NULL becomes 0 or an empty text here.
        out << TKursKopie{r[0].toString(),   r[1].toLongLong(), r[2].toString(),
                          r[3].toLongLong(), r[4].toInt(),      r[5].toString(),
                          r[6].toLongLong(), r[7].toString(),   r[8].toString()};
    }
    return out;
}

bool TKursOperationen::KurseEinfuegen(const QList<TKursKopie> &kopien, qint64 zielSjaId)
{
    return inTransaktion([&] {
        for (const TKursKopie &k : kopien) {
            // The rule: several grade levels leave Jahrgang_ID empty.
            QList<qint64> jg;
            if (!k.jahrgaenge.isEmpty() && !IdListe(k.jahrgaenge, jg)) {
                m_fehler = QStringLiteral("Die Jahrgänge „%1“ des Kurses „%2“ sind keine Liste von IDs.")
                               .arg(k.jahrgaenge, k.kurzBez);
                return false;
            }
            // The parsed list decides where the grade levels go. "7" is treated as a single one
            // and goes into Jahrgang_ID, "7, 8" is stored as "7,8" in Jahrgaenge, and without a
            // list the copied Jahrgang_ID is used if it is above 0.
            const bool mehrere = jg.size() > 1;
            const qint64 einzeln = jg.size() == 1 ? jg.first() : k.jahrgangId;
            const qint64 id =
                GetNextID(m_connection, QStringLiteral("Kurse"), QStringLiteral("ID"), &m_fehler);
            // Without a usable ID the insert isn't tried. Either failure ends the whole paste,
            // including the courses inserted before this one. Zero or empty optional values go
            // back to NULL.
            if (id <= 0 ||
                !m_connection->execute(
                    QStringLiteral(
                        "insert into Kurse (ID, Schuljahresabschnitts_ID, KurzBez, Fach_ID, KursartAllg, "
                        "Lehrer_ID, WochenStd, WochenstdKL, ASDJahrgang, Jahrgang_ID, ZeugnisBez, "
                        "Jahrgaenge, Sichtbar, Fortschreibungsart) "
                        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '+', 'K')"),
                    {id, zielSjaId, k.kurzBez, k.fachId > 0 ? QVariant(k.fachId) : QVariant(), k.kursartAllg,
                     k.lehrerId != 0 ? QVariant(k.lehrerId) : QVariant(), k.wochenStd, k.wochenStd,
                     k.asdJahrgang.isEmpty() ? QVariant() : QVariant(k.asdJahrgang),
                     !mehrere && einzeln > 0 ? QVariant(einzeln) : QVariant(),
                     k.zeugnisBez.isEmpty() ? QVariant() : QVariant(k.zeugnisBez),
                     mehrere ? QVariant(liste(jg)) : QVariant()}))
                return false;
        }
        return true;
    });
}

/*
 * Carries out actions on a selection of teachers: collecting mail addresses, giving out initial
 * passwords and adding teachers to a group. The teachers are read once into plain records, and the
 * actions then work on these and not on the list on screen. Resetting, reading and mailing a
 * password and adding to a group are callbacks the caller supplies; without the mail callback,
 * passwords are listed instead of sent. Such a list can be shown and saved by the two functions at
 * the end. A separate guard object protects the teacher list while code walks through it.
 */
#include "masterdata/lehreraktionen.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/db/sqlutils.h"
#include "core/tableobjects/basisobjekt.h"
#include "core/util/messagedialog.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"

namespace {

// Turns null into an empty string and trims the rest, so a field holding only blanks counts as
// empty in the checks below.
QString laText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

} // namespace

// ---------------------------------------------------------------- the walk

TLehrerLauf::TLehrerLauf(TBasisObjekt *lehrer) : m_lehrer(lehrer)
{
    if (!m_lehrer || !m_lehrer->Datenquelle())
        return;
    db::Query *q = m_lehrer->Datenquelle();
    if (q->isActive() && q->recordCount() > 0)
        if (const db::Field *f = q->findField(QStringLiteral("ID")))
            m_id = f->value();
    q->disableControls();
    m_lehrer->Automatic = true;
}

// Returns to the noted teacher before the controls are switched on again, so the display does not
// show the rows passed on the way. Automatic ends up false whatever it was before the walk.
TLehrerLauf::~TLehrerLauf()
{
    if (!m_lehrer || !m_lehrer->Datenquelle())
        return;
    db::Query *q = m_lehrer->Datenquelle();
    if (m_id.isValid() && q->isActive())
        q->locate(QStringLiteral("ID"), m_id);
    q->enableControls();
    m_lehrer->Automatic = false;
}

// ---------------------------------------------------------------- the teachers

QList<qint64> TLehrerAktionen::IDs(const QList<qint64> &markiert, qint64 aktuell)
{
    if (!markiert.isEmpty())
        return markiert;
    return aktuell > 0 ? QList<qint64>{aktuell} : QList<qint64>{};
}

// Reads the teachers in the order of the given IDs. An ID that is not found or whose select fails
// is left out, so the result can be shorter than the input. The left join keeps teachers without a
// town.
QList<TLehrerDaten> TLehrerAktionen::Lesen(const QList<qint64> &ids)
{
    QList<TLehrerDaten> l;
    const QString sql = QStringLiteral(
        "SELECT L.ID, L.Kuerzel, L.Nachname, L.Vorname, L.Anrede, L.Titel, L.EMail, L.EMailDienstlich, "
        "L.Strassenname, L.HausNr, L.Tel, L.Handy, O.PLZ, O.Bezeichnung, L.Sichtbar FROM K_Lehrer L LEFT "
        "JOIN K_Ort O "
        "ON O.ID = L.Ort_ID WHERE L.ID = ?");
    db::StatementCache cache(m_c);
    for (qint64 id : ids) {
        db::ResultSet rs;
        if (!m_c.select(sql, rs, {id}) || rs.rows.isEmpty())
            continue;
        // Values are taken by position, so a change to the column list above has to be followed
        // here.
        const QVariantList &z = rs.rows.first();
        TLehrerDaten d;
        d.ID = z[0].toLongLong();
        d.Kuerzel = laText(z[1]);
        d.Nachname = laText(z[2]);
        d.Vorname = laText(z[3]);
        d.Anrede = laText(z[4]);
        d.Titel = laText(z[5]);
        d.EMail = laText(z[6]);
        d.EMailDienstlich = laText(z[7]);
        d.Strassenname = laText(z[8]);
        d.HausNr = laText(z[9]);
        d.Tel = laText(z[10]);
        d.Handy = laText(z[11]);
        d.PLZ = laText(z[12]);
        d.Ort = laText(z[13]);
        // Only "-" makes a teacher invisible; an empty value counts as visible.
        d.Sichtbar = laText(z[14]) != QLatin1String("-");
        l << d;
    }
    return l;
}

// Invisible teachers are dropped only from a marked selection; a single current teacher is kept
// even when invisible. Empty addresses are left out, and an address shared by two teachers appears
// twice.
QStringList TLehrerAktionen::MailAdressen(const QList<TLehrerDaten> &lehrer, bool markiert, bool dienstlich)
{
    QStringList adressen;
    for (const TLehrerDaten &l : lehrer) {
        const QString a = dienstlich ? l.EMailDienstlich : l.EMail;
        if (a.isEmpty() || (markiert && !l.Sichtbar))
            continue;
        adressen << a;
    }
    return adressen;
}

// Falls back to the other address when the preferred one is empty; the result is empty only if
// both are.
QString TLehrerAktionen::KennwortAdresse(const TLehrerDaten &l, bool dienstlichBevorzugt)
{
    const QString &erste = dienstlichBevorzugt ? l.EMailDienstlich : l.EMail;
    const QString &zweite = dienstlichBevorzugt ? l.EMail : l.EMailDienstlich;
    return erste.isEmpty() ? zweite : erste;
}

// Only the exact values "Herr" and "Frau" lead to a salutation with the surname; anything else
// gives the neutral greeting without a name.
QString TLehrerAktionen::KennwortText(const TLehrerDaten &l, const QString &kennwort)
{
    QString anrede = QStringLiteral("Guten Tag");
    if (l.Anrede == QLatin1String("Herr"))
        anrede = QStringLiteral("Sehr geehrter Herr ") + l.Nachname;
    else if (l.Anrede == QLatin1String("Frau"))
        anrede = QStringLiteral("Sehr geehrte Frau ") + l.Nachname;
    return anrede +
           QStringLiteral(
               ",\r\nhiermit erhalten Sie Ihr Initialkennwort für das Notenmodul. Es lautet\r\n\r\n") +
           kennwort +
           QStringLiteral(
               "\r\n\r\nBitte beachten Sie, dass Sie das Kennwort beim Start des Notenmoduls ändern müssen.");
}

// Resets the password first and reads it afterwards, so the new one is passed on. An empty address
// means "list it": the line goes to liste, followed by a blank one. With an address nothing is
// added to liste, and the result is that of the mail.
bool TLehrerAktionen::CreateAndSendTempPW(const TLehrerDaten &l, const QString &adresse, QStringList &liste)
{
    if (!KennwortZuruecksetzen || !KennwortZuruecksetzen(l.ID))
        return false;
    const QString kennwort = KennwortLesen ? KennwortLesen(l.ID) : QString();
    if (adresse.isEmpty()) {
        liste << QStringLiteral("%1 (%2, %3): %4").arg(l.Kuerzel, l.Nachname, l.Vorname, kennwort)
              << QString();
        return true;
    }
    return MailSenden && MailSenden(adresse, KennwortBetreff(), KennwortText(l, kennwort));
}

// Handles the visible teachers one by one and returns the count of successes with the lines to
// show. When listing, the lines are the passwords; when mailing, they are the addresses that
// failed, and the title is chosen to match.
TLehrerAktionen::TKennwortErgebnis TLehrerAktionen::Kennworte(const QList<TLehrerDaten> &markierte,
                                                              bool versenden, bool dienstlichBevorzugt)
{
    TKennwortErgebnis e;
    // Without the program's own SMTP sending the passwords are listed instead of mailed.
    const bool mailen = versenden && MailSenden;
    for (const TLehrerDaten &l : markierte) {
        if (!l.Sichtbar)
            continue;
        QString adresse;
        if (mailen) {
            adresse = KennwortAdresse(l, dienstlichBevorzugt);
            // Must be skipped here: CreateAndSendTempPW takes an empty address as a request to
            // list, and the password would land among the failed addresses.
            if (adresse.isEmpty())
                continue;
        }
        QStringList liste;
        const bool ok = CreateAndSendTempPW(l, adresse, liste);
        e.zeilen << liste;
        if (ok)
            ++e.erzeugt;
        else if (mailen)
            e.zeilen << adresse;
    }
    if (!e.zeilen.isEmpty())
        e.titel = mailen ? QStringLiteral("An die folgenden Adressen konnte keine E-Mail verschickt werden")
                         : QStringLiteral("Liste der Lehrkäfte und Initialkennworte");
    return e;
}

// Adds the teachers at the end of the group and returns how many the callback accepted.
int TLehrerAktionen::ZurGruppe(int gruppe, const QList<TLehrerDaten> &lehrer, bool dienstlich,
                               const THinzufuegen &hinzu)
{
    if (gruppe <= 0 || !hinzu)
        return 0;
    int n = 0;
    for (const TLehrerDaten &l : lehrer) {
        // The highest number is read anew for each teacher, so the callback has to store its row
        // before it returns. With 7 as the highest, the first gets 8 and the next 9; if the first
        // is refused, the second gets 8.
        const qint64 sortierung =
            GetMaxValueWhere(&m_c, QStringLiteral("Personengruppen_Personen"), QStringLiteral("Sortierung"),
                             QStringLiteral("Gruppe_ID = :G"), {{QStringLiteral("G"), gruppe}}) +
            1;
        if (hinzu(int(sortierung), l, dienstlich ? l.EMailDienstlich : l.EMail))
            ++n;
    }
    return n;
}

// ---------------------------------------------------------------- the password list

bool KennwortListeSpeichern(const QString &datei, const QStringList &zeilen)
{
    QFile f(datei);
    const QFileDevice::Permissions nurBesitzer = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Created with the owner's rights only, and an existing file is narrowed before it is written.
    if (f.exists() && !f.setPermissions(nurBesitzer))
        return false;
    // Opened without text mode, so the "\r\n" line ends written below are not converted again.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, nurBesitzer))
        return false;
    const QByteArray text = zeilen.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    // A write that takes fewer bytes than the text has counts as a failure, and so does a failed
    // change of the rights.
    return f.write(text) == text.size() && f.setPermissions(nurBesitzer);
}

void KennwortListeZeigen(const QStringList &zeilen, const QString &titel)
{
    TFrm_MessageList dlg(QApplication::activeWindow());
    dlg.setWindowTitle(titel);
    dlg.setLines(zeilen);
    // Removes the dialog's own reaction to the save button, so that only the handler below runs,
    // with its warning and the restricted file rights.
    QObject::disconnect(dlg.btnSave, nullptr, &dlg, nullptr);
    // Capturing the dialog by reference works because execModal returns only after it is closed.
    // Cancelling the file choice gives an empty name and ends without a message.
    QObject::connect(dlg.btnSave, &QPushButton::clicked, &dlg, [&dlg] {
        if (util::MessageDialog(
                QStringLiteral("Die Liste enthält Kennwörter im Klartext. Bewahren Sie die Datei "
                               "sicher auf und löschen Sie sie nach der Weitergabe. Speichern?"),
                util::mtWarning, util::mbYesNo) != util::mrYes)
            return;
        const QString datei =
            ui::askSaveFileName(&dlg, QStringLiteral("Liste speichern"), QString(),
                                QStringLiteral("Textdateien (*.txt)"), QStringLiteral("txt"));
        if (!datei.isEmpty() && !KennwortListeSpeichern(datei, dlg.lines()))
            util::MessageDialog(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(datei),
                                util::mtError, util::mbOK);
    });
    ui::execModal(&dlg);
}

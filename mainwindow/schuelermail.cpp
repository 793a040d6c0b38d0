/*
 * Collects e-mail addresses around students from the school database and hands them to the compose
 * window or the desktop's mail program. Each list method returns a TMailEmpfaengerListe, and
 * MailVersenden turns it down on a database error, a malformed address or, unless told otherwise,
 * an empty list. The menu entries fetch connection, settings and student IDs at the click, so they
 * follow the state of that moment. The card's double-clicks bring their own addresses and skip the
 * queries. Dialling a number and the account dialog, registered with the options during static
 * initialisation, stand apart from this path.
 */
#include "mainwindow/schuelermail.h"

#include <QVariant>

#include "core/db/connection.h"
#include "mainwindow/options/optionen.h"
#include "platform/mail/desktopmail.h"
#include "signin/emailsettings.h"
#include "signin/mailsenden.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

// The other address steps in when the preferred one is empty, so the result is empty only if both
// are. With the setting on, a filled Email and an empty SchulEmail still give Email. Only a truly
// empty string counts as missing, which is why Schueler() trims both values first.
QString SchuelerEmailAdresse(const QString &Email, const QString &SchulEmail, bool SchulMailAdresseBenutzen)
{
    if (SchulMailAdresseBenutzen)
        return SchulEmail.isEmpty() ? Email : SchulEmail;
    return Email.isEmpty() ? SchulEmail : Email;
}

// The connection is kept as a reference and must outlive this object.
TSchuelerMailListen::TSchuelerMailListen(db::Connection &conn, bool SchulMailAdresseBenutzen,
                                         bool DienstlicheMailAdresseBenutzen)
    : m_conn(conn), m_schulMail(SchulMailAdresseBenutzen), m_dienstMail(DienstlicheMailAdresseBenutzen)
{
}

namespace {

// One statement per student, its first row only; the statement is prepared once for the walk.
TMailEmpfaengerListe ersteZeileJeSchueler(db::Connection &conn, const QList<qint64> &ids, const QString &sql,
                                          const QString &praefix)
{
    TMailEmpfaengerListe r;
    r.Praefix = praefix;
    db::StatementCache cache(conn);
    for (qint64 id : ids) {
        db::ResultSet rs;
        if (!conn.select(sql, rs, {id})) {
            // Addresses gathered before the failure stay in the result; the filled Fehler is what
            // makes MailVersenden refuse them.
            r.Fehler = conn.lastErrorText();
            return r;
        }
        if (rs.rows.isEmpty())
            continue;
        // The first row alone decides: if its address is blank, the student is left out and later
        // rows are not tried.
        const QString a = rs.rows.front().value(0).toString().trimmed();
        if (!a.isEmpty()) {
            r.Adressen << a;
            r.IDs << QString::number(id);
        }
    }
    return r;
}

} // namespace

// Keeps its own loop because two columns are needed per student, to choose between the private and
// the school address. Students without a row or without either address are skipped silently.
TMailEmpfaengerListe TSchuelerMailListen::Schueler(const QList<qint64> &ids)
{
    TMailEmpfaengerListe r;
    r.Praefix = QStringLiteral("SchuelerMail_");
    db::StatementCache cache(m_conn);
    for (qint64 id : ids) {
        db::ResultSet rs;
        if (!m_conn.select(QStringLiteral("select Email, SchulEmail from Schueler where ID=?"), rs, {id})) {
            r.Fehler = m_conn.lastErrorText();
            return r;
        }
        if (rs.rows.isEmpty())
            continue;
        const QString a = SchuelerEmailAdresse(rs.rows.front().value(0).toString().trimmed(),
                                               rs.rows.front().value(1).toString().trimmed(), m_schulMail);
        if (!a.isEmpty()) {
            r.Adressen << a;
            r.IDs << QString::number(id);
        }
    }
    return r;
}

// Takes every address of every matching row, not just the first. A student 7 with two rows, the
// first holding both addresses and the second one, gives three addresses and the ID 7 three times,
// so both lists stay in step.
TMailEmpfaengerListe TSchuelerMailListen::Erzieher(const QList<qint64> &ids)
{
    TMailEmpfaengerListe r;
    r.Praefix = QStringLiteral("ErzieherMail_");
    db::StatementCache cache(m_conn);
    for (qint64 id : ids) {
        db::ResultSet rs;
        // Only rows whose ErzAnschreiben is "+" count; the order by ID keeps the recipients in a
        // fixed sequence.
        if (!m_conn.select(QStringLiteral("select Schueler_ID, ErzEMail, ErzEmail2 from SchuelerErzAdr "
                                          "where Schueler_ID=? and ErzAnschreiben=? order by ID"),
                           rs, {id, QStringLiteral("+")})) {
            r.Fehler = m_conn.lastErrorText();
            return r;
        }
        for (const QVariantList &row : rs.rows)
            for (int c : {1, 2}) {
                const QString a = row.value(c).toString().trimmed();
                if (!a.isEmpty()) {
                    r.Adressen << a;
                    r.IDs << row.value(0).toString();
                }
            }
    }
    return r;
}

// The descending sort puts the entry with the highest Sortierung first, and the helper reads only
// that row, so a student contributes one address at most.
TMailEmpfaengerListe TSchuelerMailListen::Betriebe(const QList<qint64> &ids)
{
    return ersteZeileJeSchueler(
        m_conn, ids,
        QStringLiteral("select A.AllgAdrEmail from K_AllgAdresse A, Schueler_AllgAdr SA "
                       "where SA.Schueler_ID=? and A.ID=SA.Adresse_ID order by SA.Sortierung desc"),
        QStringLiteral("BetriebSMail_"));
}

// Works like Betriebe(), but joins through the contact person of the assignment instead of its
// address.
TMailEmpfaengerListe TSchuelerMailListen::Betreuer(const QList<qint64> &ids)
{
    return ersteZeileJeSchueler(
        m_conn, ids,
        QStringLiteral("select P.EMail from AllgAdrAnsprechpartner P, Schueler_AllgAdr SA "
                       "where SA.Schueler_ID=? and P.ID=SA.Ansprechpartner_ID "
                       "order by SA.Sortierung desc"),
        QStringLiteral("AusbilderMail_"));
}

// Gathers teachers from two sources, the student's subject records and the teachers of the
// student's courses, both limited to the section stored with the student and to WechselNr 0. The
// whole teacher table is read once and searched in memory.
TMailEmpfaengerListe TSchuelerMailListen::Lehrer(qint64 schuelerId)
{
    TMailEmpfaengerListe r;
    r.Praefix = QStringLiteral("LehrerMail_");
    db::ResultSet lehrer, schueler, fach, kurs;
    const QVariant abschnitt = m_conn.scalar(
        QStringLiteral("select Schuljahresabschnitts_ID from Schueler where ID=?"), {schuelerId});
    // The chain stops at the first statement that fails, so lastErrorText() still belongs to that
    // failure.
    if (!m_conn.select(QStringLiteral("select ID, Kuerzel, EMail, EMailDienstlich from K_Lehrer"), lehrer) ||
        !m_conn.select(
            QStringLiteral("select L.Fachlehrer_ID, L.Zusatzkraft_ID from SchuelerLeistungsdaten L, "
                           "SchuelerLernabschnittsdaten A where A.Schueler_ID=? and "
                           "A.Schuljahresabschnitts_ID=? and L.Abschnitt_ID=A.ID and A.WechselNr=0"),
            fach, {schuelerId, abschnitt}) ||
        !m_conn.select(
            QStringLiteral("select KL.Lehrer_ID from KursLehrer KL where KL.Kurs_ID in (select "
                           "L.Kurs_ID from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A "
                           "where A.Schueler_ID=? and A.Schuljahresabschnitts_ID=? and "
                           "L.Abschnitt_ID=A.ID and A.WechselNr=0)"),
            kurs, {schuelerId, abschnitt})) {
        r.Fehler = m_conn.lastErrorText();
        return r;
    }
    // Adds one teacher's address by ID. A null ID, such as an unset Zusatzkraft_ID, must be
    // dropped first because toLongLong() would turn it into 0.
    auto hinzu = [&](const QVariant &lehrerId) {
        if (lehrerId.isNull() || !lehrerId.isValid())
            return;
        for (const QVariantList &l : lehrer.rows) {
            if (l.value(0).toLongLong() != lehrerId.toLongLong())
                continue;
            // The official address wins only if the setting is on and it is filled; otherwise
            // EMail is used, even when that is empty.
            const QString dienst = l.value(3).toString().trimmed();
            const QString a = m_dienstMail && !dienst.isEmpty() ? dienst : l.value(2).toString().trimmed();
            // A teacher with several subjects or courses turns up repeatedly; ignoring case keeps
            // each address to one entry.
            if (!a.isEmpty() && !r.Adressen.contains(a, Qt::CaseInsensitive))
                r.Adressen << a;
            return;
        }
    };
    for (const QVariantList &row : fach.rows) {
        hinzu(row.value(0));
        hinzu(row.value(1));
    }
    for (const QVariantList &row : kurs.rows)
        hinzu(row.value(0));
    if (!r.Adressen.isEmpty())
        r.IDs << QString::number(schuelerId);
    return r;
}

bool MailVersenden(const TMailEmpfaengerListe &liste, bool BCC, bool LeerMelden)
{
    // Must come before the check for emptiness: a failed query can leave an empty or partial list,
    // which would otherwise be reported as having no addresses or be mailed incompletely.
    if (!liste.Fehler.isEmpty()) {
        ui::MessageDialog(liste.Fehler, ui::mtError, ui::mbOK);
        return false;
    }
    if (liste.Adressen.isEmpty() && LeerMelden) {
        ui::MessageDialog(QStringLiteral("Keine E-Mail-Adressen gefunden"), ui::mtError, ui::mbOK);
        return false;
    }
    // Stored addresses reach a mail header or a link: each one is checked first.
    const QStringList bad = mail::InvalidMailAddresses(liste.Adressen);
    // One malformed address stops the whole mail, and the message names all that were found.
    if (!bad.isEmpty()) {
        ui::MessageDialog(QStringLiteral("Ungültige E-Mail-Adresse: %1").arg(bad.join(QStringLiteral(", "))),
                          ui::mtError, ui::mbOK);
        return false;
    }
    const QString empfaenger = liste.Adressen.join(QLatin1Char(';'));
    // IDs and prefix go only to the compose window. Without settings the desktop's mail program is
    // used, with SimpleMAPI off.
    if (TessilSettings && TessilSettings->FEmailDaten.SMTPMail)
        return EMailAnSchuelerZeigen(empfaenger, BCC, liste.IDs.join(QLatin1Char(';')), liste.Praefix);
    const QString absender = MtnUser ? MtnUser->EMailDaten().Adresse : QString();
    return MAPIMailOeffnen(absender, empfaenger, BCC,
                           TessilSettings && TessilSettings->FEmailDaten.SimpleMAPI);
}

bool KarteiTelefonWaehlen(const QString &Nummer)
{
    const QString vorwahl = TessilSettings ? TessilSettings->FTelVorwahl : QString();
    return TelefonnummerWaehlen(vorwahl + Nummer);
}

// Works on d in place: it fills the window and is written back only after an accepted, real
// change. LoginNoetig and SmtpFelderZeigen are only read.
bool EmailKontoDialogZeigen(QWidget *parent, optionen::TEmailKontoDaten &d)
{
    TFrm_EmailSettings dlg(parent);
    dlg.setEMail_Name(d.Absendername);
    dlg.setEMail_Address(d.Absenderadresse);
    dlg.setSMTP_Username(d.SmtpBenutzer);
    dlg.setSMTP_Password(d.SmtpKennwort);
    // The signature is a list of lines in d but one text in the window; the split below reverses
    // this join. An emptied signature comes back as one empty line, not as an empty list.
    dlg.setEMail_Signature(d.Signatur.join(QLatin1Char('\n')));
    dlg.setEMail_Login(d.LoginNoetig);
    dlg.setShowSMTP(d.SmtpFelderZeigen);
    if (ui::execModal(&dlg) != QDialog::Accepted || !dlg.Modified())
        return false;
    d.Absendername = dlg.EMail_Name();
    d.Absenderadresse = dlg.EMail_Address();
    d.SmtpBenutzer = dlg.SMTP_Username();
    d.SmtpKennwort = dlg.SMTP_Password();
    d.Signatur = dlg.EMail_Signature().split(QLatin1Char('\n'));
    return true;
}

namespace {
// The options dialog's account button opens the e-mail settings.
const bool kontoDialogRegistriert = [] {
    optionen::EmailKontoDialogRegistrieren(EmailKontoDialogZeigen);
    return true;
}();
} // namespace

#include <QAction>
#include <QMenu>

void SchuelerMailMenueEinrichten(QMenu *menu, const TSchuelerMailKontext &k)
{
    // The first entry's object name marks a menu already set up, so a second call adds nothing
    // twice.
    if (!menu || menu->findChild<QAction *>(QStringLiteral("mniSuSEMailSchueler")))
        return;
    // The handler runs long after this function has returned, so it holds copies of k and liste.
    // With the menu as context object, the connection ends when the menu is destroyed.
    auto eintrag =
        [menu, k](const char *name, const QString &text,
                  std::function<TMailEmpfaengerListe(TSchuelerMailListen &, const QList<qint64> &)> liste) {
            auto *a = new QAction(text, menu);
            a->setObjectName(QString::fromLatin1(name));
            menu->addAction(a);
            QObject::connect(a, &QAction::triggered, menu, [k, liste] {
                db::Connection *c = k.verbindung ? k.verbindung() : nullptr;
                if (!c || !TessilSettings)
                    return;
                // Marks take precedence over the current student. Marks 4 and 9 with current
                // student 12 give 4 and 9; without marks, 12 alone. An ID of 0 adds nothing, and
                // MailVersenden then reports that no addresses were found.
                QList<qint64> ids = k.markierte ? k.markierte() : QList<qint64>();
                if (ids.isEmpty() && k.aktuell && k.aktuell() > 0)
                    ids << k.aktuell();
                const TSchulEmailDaten &s = TessilSettings->FEmailDaten;
                TSchuelerMailListen listen(*c, s.SchulMailAdresseBenutzen, s.DienstlicheMailAdresseBenutzen);
                MailVersenden(liste(listen, ids), s.UseBCC);
            });
        };
    menu->addSeparator();
    eintrag("mniSuSEMailSchueler", QStringLiteral("E-Mail an markierte Schüler senden"),
            [](TSchuelerMailListen &l, const QList<qint64> &ids) { return l.Schueler(ids); });
    eintrag("mniSuSEMailErzieher", QStringLiteral("E-Mail an Erzieher der markierten Schüler senden"),
            [](TSchuelerMailListen &l, const QList<qint64> &ids) { return l.Erzieher(ids); });
    eintrag("mniSuSEMailBetriebe", QStringLiteral("E-Mail an Betriebe der ausgewählten Schüler senden"),
            [](TSchuelerMailListen &l, const QList<qint64> &ids) { return l.Betriebe(ids); });
    eintrag("mniSuSEMailBetreuer", QStringLiteral("E-Mail an Betreuer der markierten Schüler senden"),
            [](TSchuelerMailListen &l, const QList<qint64> &ids) { return l.Betreuer(ids); });
    // Built apart from the other entries because Lehrer() takes a single student instead of a
    // list.
    auto *lehrer = new QAction(QStringLiteral("E-Mail an alle Lehrkräfte des ausgewählten Schülers "), menu);
    lehrer->setObjectName(QStringLiteral("actEMailSchuelerLehrer"));
    menu->addAction(lehrer);
    QObject::connect(lehrer, &QAction::triggered, menu, [k] {
        db::Connection *c = k.verbindung ? k.verbindung() : nullptr;
        if (!c || !TessilSettings)
            return;
        // Two or more marks end the command with a message; with none or one it goes on with the
        // current student's ID.
        if (k.markierte && k.markierte().size() >= 2) {
            ui::MessageDialog(
                QStringLiteral("Diese Funktion kann nur für einen einzelnen Schüler verwendet weden"),
                ui::mtInformation, ui::mbOK);
            return;
        }
        const TSchulEmailDaten &s = TessilSettings->FEmailDaten;
        TSchuelerMailListen listen(*c, s.SchulMailAdresseBenutzen, s.DienstlicheMailAdresseBenutzen);
        MailVersenden(listen.Lehrer(k.aktuell ? k.aktuell() : 0), s.UseBCC);
    });
}

// True for exactly one combination: school address, no SMTP and UseBCC set. With SMTP on, the
// result is false whatever the other two say.
bool KarteiMailBCC(bool schulMail, bool smtpMail, bool useBCC)
{
    return schulMail && !smtpMail && useBCC;
}

// Repeats the student's ID for each address, so two addresses of student 7 give the IDs 7 and 7.
bool KarteiEmailSenden(const QStringList &Adressen, qint64 SchuelerID, const QString &Praefix, bool schulMail)
{
    TMailEmpfaengerListe l;
    l.Praefix = Praefix;
    for (const QString &a : Adressen) {
        l.Adressen << a.trimmed();
        l.IDs << QString::number(SchuelerID);
    }
    // An empty field still opens the mail program, with no recipient.
    const bool bcc = TessilSettings && KarteiMailBCC(schulMail, TessilSettings->FEmailDaten.SMTPMail,
                                                     TessilSettings->FEmailDaten.UseBCC);
    // The false switches off the message for an empty list, which here is a permitted case.
    return MailVersenden(l, bcc, false);
}

#pragma once

// What the pop-up entries of the teacher list do with the marked teachers, without a window: the
// teachers worked on, the walk over them, the mail addresses, the initial passwords of the grade
// module with their mails, and the person-group rows. The teacher editor shows and forwards.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TBasisObjekt;

namespace db {
class Connection;
}

struct TLehrerDaten
{
    qint64 ID = 0;
    QString Kuerzel, Nachname, Vorname, Anrede, Titel, EMail, EMailDienstlich, Strassenname, HausNr, Tel,
        Handy;
    QString PLZ, Ort; // of the place Ort_ID ("" without one)
    bool Sichtbar = true;
};

// While it lives, the teacher list's controls are off and the object works automatically; at its
// end the cursor is back on the teacher that was current, whatever happened meanwhile.
class TLehrerLauf
{
public:
    explicit TLehrerLauf(TBasisObjekt *lehrer);
    ~TLehrerLauf();
    TLehrerLauf(const TLehrerLauf &) = delete;
    TLehrerLauf &operator=(const TLehrerLauf &) = delete;

private:
    TBasisObjekt *m_lehrer;
    QVariant m_id;
};

class TLehrerAktionen
{
public:
    explicit TLehrerAktionen(db::Connection &c) : m_c(c) {}

    // The marked teachers in list order; without marks the current one.
    static QList<qint64> IDs(const QList<qint64> &markiert, qint64 aktuell);
    // The teachers' data in the order of the IDs (unknown IDs are left out).
    QList<TLehrerDaten> Lesen(const QList<qint64> &ids);

    // Without marks the current teacher's address even when hidden; with marks the addresses of
    // the visible marked teachers that have one.
    static QStringList MailAdressen(const QList<TLehrerDaten> &lehrer, bool markiert, bool dienstlich);
    // The address a password goes to: the preferred one, else the other ("" when neither).
    static QString KennwortAdresse(const TLehrerDaten &l, bool dienstlichBevorzugt);
    static QString KennwortBetreff() { return QStringLiteral("Kennwort für Notenmodul"); }
    static QString KennwortText(const TLehrerDaten &l, const QString &kennwort);

    // The server resets the grade-module password; false when it refuses.
    std::function<bool(qint64 lehrerId)> KennwortZuruecksetzen;
    // The new initial password as the database keeps it.
    std::function<QString(qint64 lehrerId)> KennwortLesen;
    // Sends one mail by the program's own SMTP sending; unset: passwords are listed, never handed
    // to the desktop's mail program.
    std::function<bool(const QString &an, const QString &betreff, const QString &text)> MailSenden;

    bool CreateAndSendTempPW(const TLehrerDaten &l, const QString &adresse, QStringList &liste);

    struct TKennwortErgebnis
    {
        QStringList zeilen;
        QString titel; // the caption of the list window ("" when nothing is to show)
        int erzeugt = 0;
    };
    // Every visible marked teacher gets a new password; with sending it goes by mail.
    TKennwortErgebnis Kennworte(const QList<TLehrerDaten> &markierte, bool versenden,
                                bool dienstlichBevorzugt);

    // The rows a person group gets for the teachers (kind "L"); the number added.
    using THinzufuegen = std::function<bool(int sortierung, const TLehrerDaten &l, const QString &email)>;
    int ZurGruppe(int gruppe, const QList<TLehrerDaten> &lehrer, bool dienstlich, const THinzufuegen &hinzu);

private:
    db::Connection &m_c;
};

// Shows the lines in the message-list window; saving warns that the passwords are in plain text
// and writes a file only its owner may read.
void KennwortListeZeigen(const QStringList &zeilen, const QString &titel);
// Writes the lines to a file only its owner may read (0600).
bool KennwortListeSpeichern(const QString &datei, const QStringList &zeilen);

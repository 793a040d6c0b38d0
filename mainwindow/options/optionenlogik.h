#pragma once

// The decisions of the options dialog that need no window: page choice, visibilities, the
// checks of the number fields and the SMTP choice, and the layout of the page area.

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

namespace optionen {

enum class TOptionenSeite { Individuell, Allgemein, FaecherNoten, Dokumente, Email, Reports, Texte, Plugins };

// The page of an index of the backstage menu "Einstellungen"; any other index: individual page.
TOptionenSeite SeiteFuerIndex(int index);

// The global pages (and so the plug-ins page) are for administrators and right 62; the values
// of those pages, the school row's flag, the stored texts and the password rules are taken over
// only for them.
inline bool GlobaleSeitenErlaubt(bool admin, bool recht62)
{
    return admin || recht62;
}

// "Bei Volljährigkeit das Feld "Anschreiben" ... deaktivieren": one rule for load, show and save.
bool ErzieherFeldSichtbar(const QString &schulform);
// Group "Ansicht" and the subjects page.
bool GewichtungSichtbar(const QString &schulform);  // BK, SB
bool KAoASichtbar(const QString &schulform);        // all but G and WB
bool MindestnoteSichtbar(const QString &schulform); // all but G and S
// 0: hidden; 1: "Sek II: ..."; 2: "Gymn. OS: ..."
int FehlzeitenS2Art(const QString &schulform);

// One number field as typed. Empty text gives leerWert when leerErlaubt.
struct TZahlFeld
{
    QString Bezeichnung;
    QString Text;
    qint64 Min = 0;
    qint64 Max = 0;
    bool LeerErlaubt = false;
    qint64 LeerWert = 0;
};

// The German message for the first field that is no whole number in its range; empty when all
// are fine. Nothing is saved while there is a message.
QString ZahlFelderPruefen(const QList<TZahlFeld> &felder);
// The value of a field that passed the check.
qint64 ZahlWert(const TZahlFeld &feld);

// "Beginn Nummernbereich für Ausweisnummern": empty or 0 is saved as 1.
inline qint64 BeginnNummernbereich(qint64 v)
{
    return v == 0 ? 1 : v;
}

// The e-mail method as saved: SMTP only with "Direkt über SMTP" and both server and port;
// off clears the server and sets the port to 0.
struct TSmtpWahl
{
    bool SMTPMail = false;
    QString Server;
    int Port = 0;
};
TSmtpWahl SmtpEntscheiden(bool direktSmtp, const QString &server, const QString &port);

// The page area: keeps its top margin, fills the height minus its margins and stands centred in
// the space right of the tree.
QRect SeitenbereichLage(const QSize &client, int baumBreite, int bereichBreite, int rand);

} // namespace optionen

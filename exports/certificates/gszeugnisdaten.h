#pragma once

// What the primary-school certificate runs share: the stored settings and assignment rows (kept in
// the settings' ini store for the run and as application settings on the administration server),
// the control files as merge records, dates and quoting.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace office {
struct TSerienbriefDaten;
}
namespace util {
class IniFile;
}
namespace rest {
class TTessilRESTHandler;
}

struct TGSZeugnisEinstellungen
{
    QString Schulleiter = QStringLiteral("Schulleiter/in?");
    QString WiederBeginn;
    QString ElternsprechTag; // line breaks as CR LF
    int FormatKL = 2;
    bool JahrgangInVersetzungstext = false;
    QString Verzeichnis;
    int Format = 2; // 0 xlsx, 1 xls (written as xlsx), 2 text
};

struct TGSZeugnisZuordnung
{
    QString Klasse;
    QString Jahrgang; // ASDJahrgang
    QString ZeugnisDatei;
    QString ZeugnisName;
    int Halbjahr = 0;
    bool operator==(const TGSZeugnisZuordnung &o) const
    {
        return Klasse == o.Klasse && Jahrgang == o.Jahrgang && ZeugnisDatei == o.ZeugnisDatei &&
               ZeugnisName == o.ZeugnisName && Halbjahr == o.Halbjahr;
    }
};

namespace gszeugnis {

// A date column as German text; empty when not set.
QString DatumText(const QVariant &v);

// The protocol line for a ".doc" template, which only the word processor could read.
QString DocVorlageText(const QString &vorlage);

// Reads a control file back as merge records: a workbook (its sheet "Sheet1", first row the
// names) or the semicolon-separated text (UTF-8, first line the names, quoted fields with
// doubled inner quotes).
bool SteuerdateiLesen(const QString &datei, office::TSerienbriefDaten &daten, QString *fehler);
// Reads the control file and merges it into the template. Merge fields of the template that the
// control file has no column for stay empty on every certificate; they are named in one protocol line.
bool SteuerdateiMischen(const QString &steuerdatei, const QString &vorlage, const QString &ausgabe,
                        QStringList &protokoll, QString *fehler);
// One line of the text file split into its fields (quotes removed, doubled quotes made single);
// a quoted field may hold line breaks, so the whole text is parsed at once.
QList<QStringList> CsvLesen(const QString &text);

// The settings of the section "GS-Zeugnis" and the lines of "ZUORDNUNGEN" in the ini store.
TGSZeugnisEinstellungen EinstellungenLesen(const util::IniFile &ini);
void EinstellungenSchreiben(util::IniFile &ini, const TGSZeugnisEinstellungen &e);
// Every assignment line of the store, in order.
QList<TGSZeugnisZuordnung> ZuordnungenLesen(const util::IniFile &ini);
// Replaces the section by these rows.
void ZuordnungenSchreiben(util::IniFile &ini, const QList<TGSZeugnisZuordnung> &zeilen);
// One line "Klasse;Jahrgang=Datei;Name;Halbjahr"; ";", "=" and "%" inside a value are written as
// %3B, %3D and %25 so that no value is cut when the line is read back.
QString ZuordnungsZeile(const TGSZeugnisZuordnung &z);
bool ZuordnungsZeileLesen(const QString &zeile, TGSZeugnisZuordnung &z);

// The rows as a JSON array of objects, and back (invalid JSON gives no rows).
QString ZuordnungenJson(const QList<TGSZeugnisZuordnung> &zeilen);
QList<TGSZeugnisZuordnung> ZuordnungenAusJson(const QString &json);

// Application settings of the server: loaded at sign-in into the ini store, written back when the
// dialog closes with OK. False when the server could not be reached or refused a value.
bool EinstellungenVomServerLaden(rest::TTessilRESTHandler &rest, util::IniFile &ini);
bool EinstellungenZumServerSchreiben(rest::TTessilRESTHandler &rest, const util::IniFile &ini);

} // namespace gszeugnis

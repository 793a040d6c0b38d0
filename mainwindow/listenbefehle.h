#pragma once

// The student list's own commands beside the quick filter: the row colours, the pop-up menu
// (undelete, person group, spreadsheet export, students without a current term) and the
// message channel to the report module. Logic without the window; the list lends its grid.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "core/util/schooltypes.h"
#include "mainwindow/auswahlen.h"

class DataGrid;
class TEigeneSchule;

namespace db {
class Connection;
class Dataset;
} // namespace db

namespace mainwindow {

// ---- row colours

// What the colour rules read of a list row.
struct TListenZeile
{
    qint32 ID = 0;
    QString Gesperrt, Duplikat, KeineAuskunft, WechselBestaetigt;
    int Status = 0;
    int Schuljahresabschnitts_ID = 0;
    QString ASDJahrgang; // grade level of the current term ("04")
    QVariant SchulwechselNr;
};

struct TListenFarbe
{
    bool Fett = false;          // on the temporary list
    bool Schaltflaeche = false; // locked: the button face of the style
    std::optional<QColor> Hintergrund;
    bool RoteSchrift = false; // no information may be given
};

// The colours of a cell that is not selected (a selected cell keeps the selection's colours
// but is still bold for the temporary list).
TListenFarbe ListenZeilenFarbe(const TListenZeile &z, TSchulForm sf, int aktAbschnittID, bool aufTempListe,
                               bool ausgewaehlt = false);

// Reads the row of the student list's data set as the colour rules need it.
TListenZeile ListenZeileLesen(const db::Dataset &ds, int zeile);

// Colours the student grid by these rules (not while the data set's controls are held); the
// school form, the current section and the temporary list are asked at paint time.
void ListenFarbenAnbinden(DataGrid *grid, std::function<TSchulForm()> schulform,
                          std::function<int()> aktAbschnitt, std::function<bool(qint32)> aufTempListe);

// ---- undelete

// Clears the delete mark and the lock of the students (the marked ones, or the current one)
// in one statement with bound IDs. Needs right 13; false with a German message otherwise, or
// when the IDs are no list of numbers or the statement failed.
bool LoeschmarkierungAufheben(db::Connection &conn, const QString &ids, bool darfAendern, QString *fehler);

// The pop-up's entries that the layout shows by right, and that test the right again when they run.
enum class TListenBefehl {
    Personengruppe, // to a general person group: right 12 or 75
    Export          // to the clipboard or a spreadsheet: right 42
};
bool ListenBefehlErlaubt(TListenBefehl befehl, const std::function<bool(int)> &darf);

// ---- person group

// What the person group takes of a student.
struct TGruppenSchueler
{
    int ID = 0;
    QString Name, Vorname, PLZ, Ort, Strassenname, HausNr, Telefon, Fax, Email, Klasse;
    int Geschlecht = 0;
};

// Reads the students with the given IDs (place name from the place catalogue), in the given order.
QList<TGruppenSchueler> GruppenSchuelerLesen(db::Connection &conn, const QList<qint32> &ids);

// Adds each student to the group. The row's key comes from the key manager, the sort number
// after the group's highest; a duplicate key (another user was quicker) is retried once with a
// fresh key. The adder is TEigeneSchule::ZuGruppeHinzu (it asks about persons already in the
// group); it returns false and a message when it failed. Returns the number added.
using TZuGruppeHinzu = std::function<bool(int id, int sortierung, int gruppe, const TGruppenSchueler &s,
                                          const QString &anrede, const QString &info, QString *meldung)>;
int ZuPersonengruppeHinzufuegen(db::Connection &conn, int gruppe, const QList<TGruppenSchueler> &schueler,
                                const TZuGruppeHinzu &hinzu, QStringList *fehler = nullptr);

// The students the command takes: every marked one when more than one row is marked, otherwise
// the current student alone (who need not be the one marked).
QList<qint32> PersonengruppenSchueler(const QList<qint32> &markiert, qint32 aktuell);

// The whole command with the own school's group choice and adder; the number of students added,
// failures in fehler.
int MarkierteZuPersonengruppe(db::Connection &conn, TEigeneSchule &schule, const QList<qint32> &markiert,
                              qint32 aktuell, QStringList *fehler = nullptr);

// ---- spreadsheet export

// Exports the marked rows of the list (all rows when none is marked) through the preview;
// the saved file is opened when autoStart is set. Returns the saved file.
QString MarkierteInExcelExportieren(DataGrid *grid, bool autoStart,
                                    const std::function<void(const QString &)> &oeffnen = {});

// ---- students without a term in the current section

// The condition file beside the program ("StatistikAbfrage.sql", ini format, section
// "StatistikAbfrage"). Only a condition without ";" from the program folder is taken; a missing
// file, key or unusable value gives nothing, and the built-in condition is used.
std::optional<QString> StatistikAbfrageLesen(const QString &programmOrdner, const QString &schluessel,
                                             int jahr);

// "Abschnitt (Aktiv, Extern)": active and external students without a term record of the
// current section. abschnittName: the school's name of the current section.
TAuswahlBedingung AktiveOhneLernabschnitt(const QString &programmOrdner, int jahr, int abschnitt,
                                          const QString &abschnittName);
// "Abschnitt (Abgang, Abschluss)": leavers of the previous school year without its record.
TAuswahlBedingung AbschlussOhneLernabschnitt(const QString &programmOrdner, int jahr);

// ---- report channel

// The report module's handler of the main window's messages (code, text, bound values of the
// statement for code 3). Until it is registered nothing is sent.
using TReportNachrichtHandler = std::function<void(int code, const QString &text, const QVariantMap &werte)>;
void ReportNachrichtHandlerRegistrieren(TReportNachrichtHandler handler);
bool ReportNachrichtHandlerVorhanden();

// Tfrm_Hauptformular.MySendMessage: with a command-line argument starting with "SHOWMESSAGES"
// (any case) the message is shown first ("%d: %s"); then it goes to the report handler.
void MySendMessage(int code, const QString &text, const QVariantMap &werte = {},
                   const QStringList &argumente = {},
                   const std::function<void(const QString &)> &zeigen = {});

// The texts of the channel: "3$<statement>", "17$<user ID>", "19$Stammblatt",
// "20$Schulbescheinigung", "21$<student list setting>".
QString ReportNachricht(int code, const QString &wert = {});

// Code 3 with the list statement and its values, followed by code 21 with the list setting.
void SchuelerAbfrageMelden(const QString &sql, const QVariantMap &werte, const QString &schuelerListe,
                           const QStringList &argumente = {},
                           const std::function<void(const QString &)> &zeigen = {});

} // namespace mainwindow

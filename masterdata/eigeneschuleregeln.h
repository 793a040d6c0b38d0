#pragma once

// The rules of the own-school editor that need no window: which boxes a school shows, the default
// branch of a school without one, the locks of a central installation, the overview texts, the
// checks on closing, and the school logo (read from a file, checked, stored and drawn).

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "core/util/schooltypes.h"

namespace db {
class Connection;
}

// The boxes of the additional data and the fields that depend on the school form and attributes.
struct TEigeneSchuleBoxen
{
    bool zurueckgestellt = false;     // "Zurückgestellte Kinder"
    bool gliederungDetails = false;   // branch detail panel and the double-qualification column
    bool land = false;                // the country field beside the place
    bool internat = false;            // "Internatsplätze"
    bool gruppen = false;             // "Anzahl Gruppen"
    bool gruppen8Bis1 = false;        // its field "8 bis 1"
    bool gruppen13Plus = false;       // its field "13 +"
    bool gruppen13PlusZuerst = false; // "13 +" alone takes the first place
};
// merkmale: the short texts of the school's attributes.
TEigeneSchuleBoxen EigeneSchuleBoxen(TSchulForm sf, bool hatSchulformKrz, const QStringList &merkmale);

// A school of a form other than WB, BK and SB without any branch gets the default branch "***".
bool EigeneSchuleBrauchtStandardGliederung(TSchulForm sf, bool hatSchulformKrz, int anzahlGliederungen);
// Inserts the default branch (values bound); false when the database refused it.
bool EigeneSchuleStandardGliederungAnlegen(db::Connection &con, const QString &schulformKrz);

// The lock of a central installation: the main-site box can only change locally, names and school
// number are kept by the central office.
struct TEigeneSchuleSperren
{
    bool hauptsitzAenderbar = true;
    bool namenNurLesen = false;
};
TEigeneSchuleSperren EigeneSchuleSperren(bool hatSchulformKrz, bool istZentral);

// The current term as the overview shows it: "1. Halbjahr", at WB "1. Semester (WS)".
QString EigeneSchuleAbschnittText(TSchulForm sf, int abschnitt, const QString &abschnittBez,
                                  const QString &bezAbschnitt1, const QString &bezAbschnitt2);

// What closing asks or refuses.
enum class TEigeneSchuleSchliessen { Ok, KeineGliederung, AnzJgsFrage };
TEigeneSchuleSchliessen EigeneSchuleSchliessenPruefen(TSchulForm sf, int anzJgsJahr, int anzahlGliederungen);
QString EigeneSchuleSchliessenText(TSchulForm sf, int anzJgsJahr, int anzahlGliederungen);

// ---- the logo

// A stored logo value is SVG text when it holds "<svg" (letters case ignored), else base64.
bool LogoIstSvg(const QString &wert);
// The file filter of the logo dialog: the image kinds that can be read here (no metafiles).
QString LogoDateiFilter();
// A logo file as it is stored: an ".svg" file as its text, any other as base64 of its bytes.
// False with a German message when the file cannot be read, is no readable image, or is SVG
// that cannot be drawn or refers to anything outside itself.
bool LogoAusDatei(const QString &pfad, QString &wert, QString &fehler);
// The stored value drawn at its own size (SVG at its default size); a null image when it is
// empty or cannot be drawn.
QImage LogoBild(const QString &wert);
// Stores the logo of the school (the row is created when there is none); one transaction.
bool LogoSpeichern(db::Connection &con, int schulId, const QString &wert, QString &fehler);
bool LogoLoeschen(db::Connection &con, int schulId, QString &fehler);
// The stored value ("" when none).
QString LogoLesen(db::Connection &con, int schulId);

// ---- the ministry link

// The setting that holds the address of the ministry's page for changing school data.
QString EigeneSchuleMinisteriumsLinkEinstellung();
// The address when it is an https address, else an empty URL (the link is then hidden).
QUrl EigeneSchuleMinisteriumsLink(const QString &einstellung);

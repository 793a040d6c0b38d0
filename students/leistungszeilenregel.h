#pragma once

// Who may change what in one grade row of the shown term: the row's structure (subject, teacher,
// course kind, hours), its grades, the "taught before" mark and the grade page's menu entries.
// One pure rule; the hook below makes every write of the grade object obey it.

#include <QList>
#include <QString>

#include "students/markierteschueler.h"

class TSchuelerLeistung;

struct TLeistungsZeilenEingabe
{
    TBenutzerRechte Benutzer;
    int Lehrer_ID = 0; // teacher linked to the login (0: none)

    // The shown term and the school's current one.
    int Schuljahresabschnitts_ID = 0;
    int AktAbschnittID = 0;
    int Abschnitt = 0; // section within the school year
    int AnzahlAbschnitte = 2;
    int Klassen_ID = 0;
    bool Gesperrt = false; // grade input locked: school option or the student's NotenGesperrt "+"

    // The grade row.
    int Fachlehrer_ID = 0;
    QList<int> KursLehrerIDs; // teachers of the row's course (leader and further teachers)
    bool VorherAbgeschl = false;

    // Settings: grade input by every teacher of a course, course teachers shown.
    bool NoteneingabeAlle = false;
    bool KurslehrerZeigen = false;
};

struct TLeistungsZeilenRechte
{
    bool Struktur = false;
    bool Noten = false;
    bool VorherAbgeschl = false;
    // false: the menu entries keep their state (administrator, right 23)
    bool MenueSetzen = false;
    bool MahnDatum = false;
    bool Foerdermassn = false;
    bool FachFehlzeit = false;
};

// Term 1 of two, or term 1 or 2 of four.
bool FruehesHalbjahr(int abschnitt, int anzahlAbschnitte);

TLeistungsZeilenRechte LeistungsZeilenRechte(const TLeistungsZeilenEingabe &e);

// Whether the change of the current row may go ahead: inserting and deleting need the structure
// and no lock, editing needs structure or grades.
enum class TLeistungsAenderung { Einfuegen, Bearbeiten, Loeschen };
bool LeistungsAenderungErlaubt(const TLeistungsZeilenRechte &r, TLeistungsAenderung art, bool gesperrt);

#include <functional>

// The user as the rule sees him.
struct TLeistungsBenutzer
{
    TBenutzerRechte Rechte;
    int Lehrer_ID = 0;
};
// The signed-in program user (nobody signed in: no rights).
TLeistungsBenutzer AngemeldeterLeistungsBenutzer();

// The rule's input for the grade object's current row from the user, the settings, the own
// school, the section and the student (course teachers read by bound statement).
TLeistungsZeilenEingabe LeistungsZeilenEingabe(TSchuelerLeistung &objekt, const TLeistungsBenutzer &benutzer);
// The user the installed rule asks about.
TLeistungsBenutzer AktuellerLeistungsBenutzer();
// The rule for the grade object's current row.
TLeistungsZeilenRechte LeistungsZeilenRechteVon(TSchuelerLeistung &objekt);

// Installs the rule as the grade object's permission hook; the user comes from benutzer (unset:
// the signed-in user).
using TLeistungsBenutzerQuelle = std::function<TLeistungsBenutzer()>;
void LeistungsZeilenRegelInstallieren(TLeistungsBenutzerQuelle benutzer = {});

#pragma once

// The sign-in step that turns an open school connection, with the server checks passed, into
// a working school context: own school, branches and grade levels, the terms manager on the
// current section, the server's catalogues and lists in DM_REST, the subject-group colours,
// the school's features and sites.

#include <QString>

struct TSchulDatenLadenErgebnis
{
    bool ok = false;              // every step ran; false: a step failed (fehler tells which)
    bool programmBeenden = false; // the user chose Cancel while the server did not answer
    int verfuegbarkeitsPruefungen = 0;
    QString fehler;
};

// Uses DM1 (on conTessil), rest::RESTHandler, rest::DM_REST, SJA_Verwalter and SchoolSettings().
// Creates EigeneSchuleObj, SchulgliederungObj and JahrgangObj. No exception leaves it.
TSchulDatenLadenErgebnis SchulDatenLaden();

// Applies the application setting "FaecherFarben" ("key=colour[=...],...") to the subject groups
// of DM_REST: a row whose schluessel equals the key gets the colour (0 when not a number).
void FaecherFarbenAnwenden(const QString &value);

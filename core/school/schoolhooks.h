#pragma once

// What the school objects ask of windows and later parts of the program. Core cannot call
// the main window, the forms or the student object itself: they fill these hooks when they
// exist, and an empty hook is simply skipped.

#include <QString>
#include <functional>

namespace db {
class Connection;
class Dataset;
} // namespace db

class TJahrgang;

struct TSchoolHooks
{
    // The grade-level form "Jahrgänge bearbeiten", modal.
    std::function<void(TJahrgang &)> jahrgaengeBearbeiten;
    // The main window shows the first page of the student card.
    std::function<void()> ersteSchuelerSeiteZeigen;
    // The lookup lists of the central and the student detail module that read this data set.
    std::function<void(db::Dataset *)> lookupListenAktualisieren;
    // The main window refills its section pick lists.
    std::function<void()> abschnittsListenFuellen;
    // The student object re-opens the student list.
    std::function<void()> schuelerListeNeuLesen;
    // The consent dialog "Einwilligungen für Lernplattformen" for all students and teachers.
    std::function<void(int lernplattformId, db::Connection *connection)> lernplattformEinwilligungen;
    // The person-group choice "Personengruppe auswählen": the chosen group's ID, or -1.
    std::function<int()> personengruppeWaehlen;
};

// The one set of hooks; windows fill their entries when they are created.
TSchoolHooks &SchoolHooks();

#pragma once

// What the student objects need of the windows and of later parts of the program: status-bar
// panels, the "filter on marked students" action, the photo, follow-up class hints, grade and
// reference-level adjustments, group processing and the statistics-error window. The upper
// layers install one host at start; without a host these steps do nothing, except the removal
// of course memberships, which runs its one bound DELETE.

#include <QImage>
#include <QString>
#include <functional>

#include "core/util/integerlist.h"

namespace db {
class Connection;
class Query;
} // namespace db

class TSchuelerHost
{
public:
    virtual ~TSchuelerHost() = default;

    // Panel 1 (sort order) and 2 (condition) of the main window's status bar.
    virtual void panelText(int /*panel*/, const QString & /*text*/) {}
    virtual bool infoLeisteSichtbar() { return false; }
    // Unchecks the action "Filter auf markierte Schüler".
    virtual void filterMarkiertAus() {}
    // The photo control shows the current student's photo.
    virtual void fotoAnzeigen(qint64 /*schuelerID*/) {}
    // The main window's photo control: the picture to show (fitted when wider than the control,
    // centred otherwise), or a null picture to clear and hide it.
    virtual void hauptfensterFoto(const QImage & /*bild*/) {}
    // The side windows (groups, notes, phone numbers) follow the current student.
    virtual void seitenfensterAktualisieren(qint64 /*schuelerID*/) {}
    // The student overview loads its data for the student and shows it.
    virtual void gesamtUebersichtLaden(qint64 /*schuelerID*/) {}
    // The follow-up class hints of the current section.
    virtual void folgeklassenHinweise(qint64 /*schuelerID*/) {}
    virtual void leistungsDatenAnpassen(qint64 /*abschnittID*/) {}
    virtual void referenzNiveausSetzen(qint64 /*abschnittID*/) {}
    // Group processing prepares for a new list; the default reaches the group engine's seam.
    virtual void gruppenAktionVorbereiten();
    // The statistics-error window: shown with the student's name, or freed.
    // The defaults reach the statistics part's seam.
    virtual void statistikFehlerZeigen(db::Query *fehler, const QString &name);
    virtual void statistikFehlerSchliessen();
    // The status dialog of a vocational leaver: the new status, 0 or less for no change; the
    // default asks with the status dialog.
    virtual int entlassStatusWaehlen(const QString &caption);
    // Compulsory-schooling check for one student (leaver mode or normal).
    virtual void schulpflichtPruefen(qint64 /*schuelerID*/, bool /*abgaenger*/) {}
    // The consent rows of a new student.
    virtual void datenschutzEintragen(qint64 /*schuelerID*/) {}
    // Removes the course memberships of grade rows; the default runs one bound DELETE.
    virtual bool kursSchuelerLoeschenMitLeistungsIDs(db::Connection &connection,
                                                     const TIntegerList &leistungsIDs);
};

// Group processing's own upward calls, installed by the group engine; every host's default
// reaches them, so the main window's host needs no knowledge of the engine.
struct TGruppenSeam
{
    std::function<void()> vorbereiten;
    std::function<bool(db::Connection &connection, const TIntegerList &leistungsIDs)> kursSchuelerLoeschen;
};
TGruppenSeam &GruppenSeam();

// The statistics part's error window, installed by that part.
struct TStatistikFehlerSeam
{
    std::function<void(db::Query *fehler, const QString &name)> zeigen;
    std::function<void()> schliessen;
};
TStatistikFehlerSeam &StatistikFehlerSeam();

// The course memberships of those grade rows' courses and students, in one bound DELETE.
bool KursSchuelerMitLeistungsIDsLoeschen(db::Connection &connection, const TIntegerList &leistungsIDs);

// The installed host; a default that does nothing when none is installed. The caller keeps ownership.
TSchuelerHost &SchuelerHost();
void SetSchuelerHost(TSchuelerHost *host);

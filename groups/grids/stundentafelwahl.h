#pragma once

// The timetable templates that fit the selection and the list of chosen template subjects that
// the engine applies: the condition by school form (values bound), the templates, their subjects
// and the entries of DatenListe.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/util/schooltypes.h"

namespace db {
class Connection;
}

namespace groups {

struct TStdTafelFilter
{
    QString bedingung; // extra condition with placeholders; empty: all templates
    QVariantList werte;
    bool gliederungZeigen = false, fachklasseZeigen = false, jahrgangZeigen = true;
    QString gliederungTitel = QStringLiteral("Gliederung");
    bool auswahlTitel = false; // the group caption becomes AuswahlTitel
};

TStdTafelFilter StundentafelFilter(TSchulForm sf, const QStringList &fachklassen_IDs,
                                   const QStringList &gliederungen, const QStringList &jahrgang_IDs);

struct TStdTafel
{
    int ID = 0;
    QString SGL, Fachklasse, ASDJahrgang, Bezeichnung;
};
struct TStdTafelFach
{
    int ID = 0;
    int Fach_ID = 0;
    QString FachKrz, KursartAllg, EpochenUnterricht;
    int WochenStd = 0;
    int Sortierung = 0;
};

// The visible templates under the condition (none: all visible ones).
QList<TStdTafel> StundentafelnLesen(db::Connection &con, const TStdTafelFilter &filter, bool mitBedingung);
QList<TStdTafelFach> StundentafelFaecher(db::Connection &con, int stundentafelId);
// "Fach_ID;KursartAllg;WochenStd;EpochenUnterricht;Sortierung"
QString DatenListeEintrag(const TStdTafelFach &f);

} // namespace groups

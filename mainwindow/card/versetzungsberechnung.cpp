// "Versetzungs-/Abschluss-Berechnung" of the current-term page: the promotion and qualification
// check for the current student, then the student, his terms and grades read again.

#include <QApplication>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/card/aktabschnittfelder.h"
#include "rules/pruefungsalgorithmus.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelerabhaengigedaten.h"
#include "ui/msgdialog.h"

namespace mainwindow {

namespace {

// Reopens and returns to the row of the same ID.
void vbNeuLesen(db::Dataset *d)
{
    if (!d || !d->isActive())
        return;
    const db::Field *f = d->isEmpty() ? nullptr : d->findField(QStringLiteral("ID"));
    const QVariant id = f ? f->value() : QVariant();
    d->close();
    if (d->open() && id.isValid())
        d->locate(QStringLiteral("ID"), id);
}

bool g_versetzungLaeuft = false;

} // namespace

void TAktAbschnittFelder::VersetzungsBerechnung()
{
    db::Connection *c = DM1 ? DM1->connection() : nullptr;
    if (g_versetzungLaeuft || !AktSchueler || !c || !EigeneSchuleObj || AktSchueler->ID <= 0)
        return;
    // the action's enabling is not enough: the check writes the term's decisions
    if (!abschnittBearbeitbar()) {
        ui::MessageDialog(KeineBerechtigung(), ui::mtError, ui::mbOK);
        return;
    }
    for (TSchuelerAbhaengigeDaten *o : {AktSchueler->Leistungen, AktSchueler->LernAbschnitt})
        if (o && !o->ZustandPruefen())
            return;
    rules::TPruefungsAlgorithmus *algo = rules::PruefungsAlgorithmusErzeugen(
        EigeneSchuleObj->SchulformKrz(), EigeneSchuleObj->SchulformNr(), EigeneSchuleObj->AktAbschnittID(), c,
        EigeneSchuleObj->AnzahlAbschnitte(), EigeneSchuleObj->DauerUnterrichtseinheit());
    if (!algo) {
        ui::MessageDialog(QStringLiteral("Für diese Schulform ist kein Prüfungsalgorithmus vorhanden."),
                          ui::mtError, ui::mbOK);
        return;
    }
    g_versetzungLaeuft = true;
    Act_ZeugnisAbs_Versetzungs->setEnabled(false);
    const qint64 id = AktSchueler->ID;
    algo->setBK_Modus(QStringLiteral("?"));
    QString ergebnis;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool gelaufen = algo->Ausfuehren(true, QString::number(id), ergebnis, false);
    QApplication::restoreOverrideCursor();
    Act_ZeugnisAbs_Versetzungs->setEnabled(true);
    g_versetzungLaeuft = false;
    if (!gelaufen && !ergebnis.isEmpty())
        ui::MessageDialog(ergebnis, ui::mtInformation, ui::mbOK);
    SchuelerUndAbschnitteNeuLesen(id);
    anzeigen();
}

void SchuelerUndAbschnitteNeuLesen(qint64 schuelerID)
{
    if (!AktSchueler)
        return;
    if (db::Query *s = AktSchueler->Datenquelle()) {
        // the student's own row where the list stands on him; the whole list only where it does not
        const db::Field *id = s->isActive() && !s->isEmpty() ? s->findField(QStringLiteral("ID")) : nullptr;
        if (!id || id->value().toLongLong() != schuelerID || !s->refreshRecord()) {
            s->close();
            if (s->open())
                s->locate(QStringLiteral("ID"), schuelerID);
        }
    }
    vbNeuLesen(DM2 ? DM2->qrySchuelerLernabschnitte : nullptr);
    if (AktSchueler->Leistungen)
        vbNeuLesen(AktSchueler->Leistungen->Datenquelle());
}

} // namespace mainwindow

/*
 * Keeps one term row of a student open in an updatable query and saves changes field by field.
 * Lesen binds student and term and opens the row; AktuellenLesen takes both keys from the current
 * student row first. A field change reported by the data source queues schreiben, which posts the
 * row or takes the change back and reports the error.
 */
#include "mainwindow/card/abschnittszeile.h"

#include <QMetaObject>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/query.h"

namespace mainwindow {

TAbschnittsZeile::TAbschnittsZeile(QObject *parent) : QObject(parent)
{
    m_query = new db::Query(this);
    m_query->setObjectName(QStringLiteral("qryKarteiAbschnittsZeile"));
    m_query->setSql(QStringLiteral(
        "select ID, Foerderschwerpunkt_ID, Foerderschwerpunkt2_ID, Schwerbehinderung, Autist, AOSF, "
        "ZieldifferentesLernen, Schwerpunkt_ID, RefPaed, Klassenart, Fachklasse_ID from SchuelerLernabschnittsdaten "
        "where Schueler_ID=:Schueler_ID and Schuljahresabschnitts_ID=:Abschnitt_ID and WechselNr=0 "
        "and (Hochrechnung=0 or Hochrechnung is null)"));
    m_query->setUpdateTable(QStringLiteral("SchuelerLernabschnittsdaten"));
    m_query->setKeyFields(QStringLiteral("ID"));
    m_query->setUpdateChangedFieldsOnly(true);
    m_quelle = new db::DataSource(m_query, this);
    // after the binder's write has returned: one statement per change
    connect(m_quelle, &db::DataSource::dataChanged, this, [this](db::Field *f) {
        // m_schreibt keeps changes signalled during a post from queueing another write.
        if (f && !m_schreibt)
            QMetaObject::invokeMethod(this, &TAbschnittsZeile::schreiben, Qt::QueuedConnection);
    });
}

TAbschnittsZeile::~TAbschnittsZeile() = default;

bool TAbschnittsZeile::Lesen(db::Connection *c, const QVariant &schuelerID, const QVariant &abschnittID)
{
    // A queued write may not have run yet when the next student is read. It is posted here, before
    // the close ends the edit; the queued call then finds no edit and returns.
    if (m_query->state() == db::DatasetState::Edit)
        schreiben();
    m_query->close();
    if (!c)
        return false;
    m_query->setConnection(c);
    m_query->setParam(QStringLiteral("Schueler_ID"), schuelerID);
    m_query->setParam(QStringLiteral("Abschnitt_ID"), abschnittID);
    return m_query->open();
}

bool TAbschnittsZeile::AktuellenLesen()
{
    db::Query *s = DM1 ? DM1->qrySchueler : nullptr;
    if (!s || !s->isActive() || s->isEmpty()) {
        // Closing keeps the previous student's row from staying bound to the inputs.
        m_query->close();
        return false;
    }
    const db::Field *id = s->findField(QStringLiteral("ID"));
    const db::Field *abschnitt = s->findField(QStringLiteral("Schuljahresabschnitts_ID"));
    return Lesen(DM1->connection(), id ? id->value() : QVariant(),
                 abschnitt ? abschnitt->value() : QVariant());
}

void TAbschnittsZeile::schreiben()
{
    // Several changes can queue several calls: the first posts them together, the rest find the
    // row no longer in edit.
    if (m_schreibt || m_query->state() != db::DatasetState::Edit)
        return;
    m_schreibt = true;
    if (!m_query->post()) {
        const QString fehler = m_query->lastError();
        // Ends the edit after a refused post, so the next read does not try the same values again.
        m_query->cancel();
        if (Meldung)
            Meldung(QStringLiteral("Die Angabe zum Lernabschnitt konnte nicht gespeichert werden.\n") +
                    fehler);
    }
    m_schreibt = false;
}

} // namespace mainwindow

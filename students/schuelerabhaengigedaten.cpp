/*
 * Hooks a detail table's dataset events to the student who owns its rows. Before an insert or edit
 * the student's lock and state are checked, before a post a new row gets its link and preset
 * values, and after a post the student is flagged as edited. Parent, either the student or another
 * detail object, decides which of these steps apply. Lese_Daten remembers the owner ID in
 * m_geladeneID, which later becomes the link value of inserted rows, so it has to run before rows
 * are added.
 */
#include "students/schuelerabhaengigedaten.h"

#include <QVariant>

#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "students/schueler.h"

using db::Dataset;

TSchuelerAbhaengigeDaten::TSchuelerAbhaengigeDaten(db::Query *query) : TBasisObjekt(query)
{
    bindEvent(&Dataset::beforeInsert, &TSchuelerAbhaengigeDaten::VorBearbeitung);
    bindEvent(&Dataset::beforeEdit, &TSchuelerAbhaengigeDaten::VorBearbeitung);
    bindEvent(&Dataset::beforePost, &TSchuelerAbhaengigeDaten::VorSpeichern);
    bindEvent(&Dataset::afterDelete, &TSchuelerAbhaengigeDaten::NachLoeschen);
    bindEvent(&Dataset::afterPost, &TSchuelerAbhaengigeDaten::NachSpeichern);
    ShowErrors = true;
}

TSchuelerAbhaengigeDaten::~TSchuelerAbhaengigeDaten() = default;

TSchueler *TSchuelerAbhaengigeDaten::Schueler() const
{
    if (auto *schueler = dynamic_cast<TSchueler *>(Parent))
        return schueler;
    // Looks exactly one level up: an owner whose own Parent is not the student yields nullptr.
    if (auto *owner = dynamic_cast<TSchuelerAbhaengigeDaten *>(Parent))
        return dynamic_cast<TSchueler *>(owner->Parent);
    return nullptr;
}

bool TSchuelerAbhaengigeDaten::SchuelerSperrePruefen(const QString &meldung) const
{
    TSchueler *schueler = Schueler();
    // Without a student there is nothing to protect, so the change passes, just as in total
    // deletion. Automatic is deliberately not consulted here, unlike in VorBearbeitung.
    if (!schueler || schueler->LoescheTotal)
        return true;
    if (schueler->Gesperrt()) {
        util::MessageDialog(meldung, util::mtInformation, util::mbOK);
        return false;
    }
    return schueler->ZustandPruefen();
}

void TSchuelerAbhaengigeDaten::VorBearbeitung()
{
    // Rows of section, examination-subject and learning-platform objects pass untested.
    auto *schueler = dynamic_cast<TSchueler *>(Parent);
    if (!schueler || schueler->LoescheTotal || schueler->Automatic)
        return;
    if (schueler->Gesperrt()) {
        util::MessageDialog(QStringLiteral("Die Bearbeitung ist nicht möglich, der Schüler ist gesperrt"),
                            util::mtInformation, util::mbOK);
        silentStop();
    }
    if (!schueler->ZustandPruefen())
        silentStop();
}

void TSchuelerAbhaengigeDaten::VorSpeichern()
{
    db::Query *q = Datenquelle();
    if (q && q->state() == db::DatasetState::Insert) {
        if (!LinkFeld.isEmpty()) {
            // A link value that is already present is kept; a null one is filled in.
            if (db::Field *link = q->findField(LinkFeld); link && link->isNull())
                link->setValue(m_geladeneID);
        }
        const QStringList felder = InitFelder.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // Empty parts stay in the list so that values keep their position: fields "A;B;C" with
        // values "5;;7" give A=5, B=0, C=7. A missing or non-integer value also becomes 0.
        const QStringList werte = InitVals.split(QLatin1Char(';'));
        for (int i = 0; i < felder.size(); ++i) {
            db::Field *f = q->findField(felder.at(i).trimmed());
            if (!f)
                continue;
            bool ok = false;
            const int wert = i < werte.size() ? werte.at(i).trimmed().toInt(&ok) : 0;
            f->setValue(ok ? wert : 0);
        }
    }
    TBasisObjekt::DoBeforePost();
}

void TSchuelerAbhaengigeDaten::NachSpeichern()
{
    if (auto *schueler = dynamic_cast<TSchueler *>(Parent)) {
        schueler->BearbAkt = true;
    } else if (auto *owner = dynamic_cast<TSchuelerAbhaengigeDaten *>(Parent)) {
        auto *schueler2 = dynamic_cast<TSchueler *>(owner->Parent);
        // A row below another detail object flags the student just when that owner is the section
        // object.
        if (schueler2 && schueler2->IstAbschnittObjekt(owner))
            schueler2->BearbAkt = true;
    }
    TBasisObjekt::DoAfterPost();
}

void TSchuelerAbhaengigeDaten::NachLoeschen()
{
    TBasisObjekt::DoAfterDelete();
    db::Query *q = Datenquelle();
    if (!q)
        return;
    QVariant id;
    // The ID must be read before the close, which loses the current row.
    if (q->isActive() && !q->isEmpty())
        if (db::Field *f = q->findField(QStringLiteral("ID")))
            id = f->value();
    q->close();
    // Repositioning is a convenience; the rows are shown again in any case.
    if (q->open() && id.isValid() && !id.isNull())
        q->locate(QStringLiteral("ID"), id);
}

bool TSchuelerAbhaengigeDaten::AlleDesSchuelersLoeschen(qint64 schuelerID)
{
    if (Tabellenname().isEmpty())
        return false;
    // A table name cannot be a bound parameter, so it goes into the text; the ID is bound.
    return execute(QStringLiteral("DELETE FROM %1 WHERE Schueler_ID=:id").arg(Tabellenname()), {schuelerID});
}

bool TSchuelerAbhaengigeDaten::ZeigtID(qint64 id) const
{
    db::Query *q = Datenquelle();
    if (!q || !q->isActive())
        return false;
    const QStringList names = q->paramNames();
    if (names.isEmpty())
        return false;
    // A null parameter counts as not shown, otherwise it would convert to 0 and match owner ID 0.
    const QVariant v = q->param(names.first());
    return !v.isNull() && v.toLongLong() == id;
}

void TSchuelerAbhaengigeDaten::oeffnenMitID(qint64 id)
{
    db::Query *q = Datenquelle();
    if (!q)
        return;
    // The bound widgets show the new student's rows once, not the closed query and then the open.
    q->disableControls();
    if (q->isActive())
        q->close();
    const QStringList names = q->paramNames();
    if (!names.isEmpty())
        q->setParam(names.first(), id);
    q->open();
    q->enableControls();
}

void TSchuelerAbhaengigeDaten::Lese_Daten(qint64 id)
{
    // An early return leaves m_geladeneID untouched, so callers that depend on it set it
    // themselves.
    if (ZeigtID(id))
        return;
    m_geladeneID = id;
    oeffnenMitID(id);
}

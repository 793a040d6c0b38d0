#pragma once

// A catalogue object for key tables whose key column is shown through a lookup into a second
// dataset (for example a state catalogue held in memory).

#include <QPointer>
#include <QString>

#include "core/tableobjects/basisobjekt.h"

namespace db {
class Dataset;
}

class TSchluesselObjekt : public TBasisObjekt
{
public:
    explicit TSchluesselObjekt(db::Query *query = nullptr);
    ~TSchluesselObjekt() override;

    // The editor steps of the catalogue objects do nothing here.
    void OnBeforeEdit() override;
    void OnAfterEdit() override;

    // --- virtual operations in their fixed order (following those of TBasisObjekt)
    void DoBeforePost() override;
    void DoAfterPost() override;
    void Bearbeiten() override;
    virtual void Aktualisieren(); // for derived classes

    // --- properties
    QString SchluesselFeldname;
    QPointer<db::Dataset> LookupDatenquelle;
    QString LookupSchluesselFeldname;
    QString LookupBezFeldname;
    QString LookupTabellenname;
};

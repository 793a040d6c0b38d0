#pragma once

// Data sets of data modules above core found by their name ("qrySchweRPunkt"). A module enters
// its data sets when it is made and removes them when it is freed; core reads them by name
// without including the module.

#include <QString>

namespace db {
class Dataset;
class Query;
} // namespace db

void DatenmodulObjektSetzen(const QString &name, db::Dataset *dataset);
void DatenmodulObjektEntfernen(const QString &name, db::Dataset *dataset);
db::Dataset *DatenmodulObjekt(const QString &name);
// The named data set when it is a query; nullptr otherwise.
db::Query *DatenmodulAbfrage(const QString &name);

#pragma once

// The demo school's own catalogue rows that the catalogue editors, pick lists and the school
// choice are tried on: religions with their statistics keys, support focuses, schools outside
// the state, departments with classes, timetables, tick-box phrases, stops, and the catalogues
// only a primary school (kindergartens) or a vocational college (certificates,
// subject properties per branch) keeps.

#include <QtGlobal>

#include "server/demo/schoolforms.h"

namespace db {
class Connection;
}

namespace ovrak::demo {

// Writes the rows after the school's grade levels, classes, subjects and teachers exist;
// currentTermId is the school's current term. Throws std::runtime_error on a failed statement.
void writeCatalogueRows(db::Connection &connection, SchoolForm form, int currentTermId, quint32 seed);

} // namespace ovrak::demo

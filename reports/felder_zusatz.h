#pragma once

// The calculated fields of the address, company, person-group, guardian, department,
// primary-school and career-orientation queries of the report data module, hooked up once when
// the module makes its fields.

#include <QString>
#include <functional>

class TdmReports;

namespace reports {

void AdressfelderAnlegen(TdmReports &dm);
void ErzieherfelderAnlegen(TdmReports &dm);
void GrundschulfelderAnlegen(TdmReports &dm);

// The class of a person-group member: art 'S' a student ID, 'E' a guardian record ID. While
// unset, the fields read the class of the student's current term themselves.
using PersonKlasseQuelle = std::function<QString(QChar art, int personId)>;
void PersonKlasseQuelleSetzen(TdmReports &dm, PersonKlasseQuelle quelle);

} // namespace reports

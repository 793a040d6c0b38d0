#pragma once

// Overview options a shipped template carries as parameters, applied once its data sets are known:
// "UebersichtJahrgaenge" (grade-level codes, comma-separated) selects the levels of the career
// overviews; "Faecherliste" (subject patterns, comma-separated; empty: all subjects of the term)
// fixes the all-subjects list and its header.

class TdmReports;
namespace report {
struct Template;
}

namespace reports {

void VorlagenOptionenAnwenden(const report::Template &tpl, TdmReports &dm);

class SchulBerichtsdaten;
// The school pipelines print the head of school, the trade designation and the total period of
// the report data module's calculated fields.
void ModulfelderErgaenzen(SchulBerichtsdaten &daten, TdmReports &dm);

} // namespace reports

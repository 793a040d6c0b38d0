// The course lookups of the section page follow the selected section: its term and grade level
// select the courses of the course catalogue. Installed once; the course object is looked up at
// each call because the catalogue objects live only while a user is signed in.

#include "masterdata/kurs.h"
#include "students/schuelerlernabschnitt.h"

namespace {

[[maybe_unused]] const bool kKursFilterInstalliert = [] {
    AbschnittHost().kursFilterSetzen = [](qint64 sjaId, const QString &jahrgangIds) {
        if (TKurs *kurse = KursObjekt())
            kurse->SetzeFilter(int(sjaId), jahrgangIds, QString(), QString());
    };
    return true;
}();

} // namespace

/*
 * Links the vocational examination code of the student records to the subject properties of the
 * master data. The adapter forwards each call to the object behind FachEigenschaften(). A
 * registered factory opens that object on the caller's connection and then returns the one
 * adapter.
 */
#include "masterdata/bkfacheigenschaften.h"

#include "core/db/connection.h"
#include "masterdata/facheigenschaften.h"
#include "students/schuelerbkabschluss.h"

namespace {

class BKFachEigenschaftenAdapter : public TBKFachEigenschaften
{
public:
    void GliederungFachklasseSetzen(const QString &gliederung, int fachklasse_ID) override
    {
        FachEigenschaften()->GliederungFachklasseSetzen(gliederung, fachklasse_ID);
    }
    bool SchriftlichAB(int fach_ID) override { return FachEigenschaften()->SchriftlichAB(fach_ID); }
    bool SchriftlichBB(int fach_ID) override { return FachEigenschaften()->SchriftlichBB(fach_ID); }
    QString ZeugnisBez(int fach_ID) override { return FachEigenschaften()->ZeugnisBez(fach_ID); }
};

BKFachEigenschaftenAdapter &bkAdapter()
{
    // Shared by all callers and alive until program end, so the returned pointer must not be
    // deleted.
    static BKFachEigenschaftenAdapter a;
    return a;
}

// The comma expression runs the installation during static initialisation; the bool only carries
// it.
[[maybe_unused]] const bool bkFachEigenschaftenDa = (BKFachEigenschaftenInstallieren(), true);

} // namespace

void BKFachEigenschaftenInstallieren()
{
    SetBKFachEigenschaften([](db::Connection &connection) -> TBKFachEigenschaften * {
        // Opens on the school connection unless the main window did already.
        FachEigenschaften()->Open(&connection);
        return &bkAdapter();
    });
}

// The phrase catalogue and the tick-box phrases as the mode switcher docks them.

#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/stammdatenmodi.h"
#include "masterdata/ankreuzfloskelnbearbeiten.h"
#include "masterdata/floskelnverwalten.h"

namespace mainwindow {

namespace {

[[maybe_unused]] const bool floskelnRegistriert =
    StammdatenModusRegistrieren(QStringLiteral("TFrm_FloskelnVerwalten"), [](const TModusKontext &) {
        return std::make_unique<TFrm_FloskelnVerwalten>(TransactionHandler ? TransactionHandler->Connection()
                                                                           : nullptr,
                                                        EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG);
    });
// The statements are the query of the tick-box table object the mode hands over.
[[maybe_unused]] const bool ankreuzRegistriert =
    StammdatenModusRegistrieren(QStringLiteral("TFrm_AnkreuzFloskeln"), [](const TModusKontext &) {
        return std::make_unique<TFrm_AnkreuzFloskeln>(TransactionHandler ? TransactionHandler->Connection()
                                                                         : nullptr,
                                                      EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG);
    });

} // namespace

} // namespace mainwindow

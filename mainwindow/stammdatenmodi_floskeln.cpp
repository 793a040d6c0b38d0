// The phrase catalogue and the tick-box phrases as the mode switcher docks them.

#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/stammdatenmodi.h"
#include "masterdata/floskelnverwalten.h"

namespace mainwindow {

namespace {

[[maybe_unused]] const bool floskelnRegistriert =
    StammdatenModusRegistrieren(QStringLiteral("TFrm_FloskelnVerwalten"), [](const TModusKontext &) {
        return std::make_unique<TFrm_FloskelnVerwalten>(TransactionHandler ? TransactionHandler->Connection()
                                                                           : nullptr,
                                                        EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG);
    });

} // namespace

} // namespace mainwindow

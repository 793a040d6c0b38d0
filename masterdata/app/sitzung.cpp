/*
 * Builds the global objects that some commands expect and takes them down again, later ones first
 * because they rest on earlier ones. Starten() must succeed before those objects are used, and the
 * connection has to outlive the session.
 */
#include "masterdata/app/sitzung.h"

#include "core/datamodule/dm1.h"
#include "core/datamodule/katalogregistry.h"
#include "core/db/connection.h"
#include "core/db/primarykeymanager.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/util/messagedialog.h"
#include "masterdata/dml.h"
#include "students/dm2.h"

TMasterdataSitzung::TMasterdataSitzung(db::Connection &con) : m_con(con) {}

TMasterdataSitzung::~TMasterdataSitzung()
{
    if (!m_gestartet)
        return;
    freeDML();
    KatalogObjekteFreigeben();
    SchulObjekteFreigeben();
    rest::FreeDM_REST();
    freeDM2();
    freeDM1();
    destroyPrimaryKeyManager();
    destroyTransactionHandler();
    util::SetMessageDialogHandler({});
}

bool TMasterdataSitzung::Starten()
{
    // Set before anything is created, so that the destructor also cleans up after a start that
    // failed halfway.
    m_gestartet = true;
    // Without a window, questions get their default answer and messages go to the error text.
    util::SetMessageDialogHandler([this](const QString &text, int, int buttons, int) {
        // Only the first message is kept; later ones do not replace it.
        if (m_fehler.isEmpty())
            m_fehler = text;
        return util::DefaultMessageDialogResult(buttons);
    });
    createTransactionHandler()->setConnection(&m_con);
    createPrimaryKeyManager()->setConnection(&m_con);
    createDM1(&m_con);
    createDM2(&m_con);
    rest::CreateDM_REST();
    EigeneSchuleObj = new TEigeneSchule(DM1->qryEigeneSchule);
    EigeneSchuleObj->Lese_Daten(true);
    if (!LehrerKatalogAnlegen() || !KatalogObjekteAnlegen()) {
        m_fehler = KatalogFehler();
        return false;
    }
    createDML(&m_con);
    // Messages from a successful start are dropped.
    m_fehler.clear();
    return true;
}

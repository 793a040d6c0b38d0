// The two lesson imports: the workbook import docked in its mode, the "UVD.TXT" import as a
// modal dialog. Both get the own school, the settings and the signed-in user's rights.

#include "core/db/connection.h"
#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "exchange/excelunterrichtsimport.h"
#include "exchange/uvdimportdialog.h"
#include "mainwindow/modusumgebung.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "ui/modalhook.h"

namespace unterrichtsimportmodus_detail {

class TExcelUnterrichtsImportModusFormular : public TAngedocktesFormular<TFrm_ExcelUnterrichtsImport>
{
public:
    explicit TExcelUnterrichtsImportModusFormular(const TModusKontext &)
        : TAngedocktesFormular(std::make_unique<TFrm_ExcelUnterrichtsImport>(modusumgebung::Verbindung(),
                                                                             modusumgebung::ImportUmgebung()))
    {
    }
};

class TUVDImportModusFormular : public TModalesFormular<TFrm_UVDImpOrt>
{
public:
    explicit TUVDImportModusFormular(const TModusKontext &k)
        : TModalesFormular(std::make_unique<TFrm_UVDImpOrt>(modusumgebung::Verbindung(),
                                                            modusumgebung::ImportUmgebung(), k.fenster))
    {
    }
};

} // namespace unterrichtsimportmodus_detail

TESSIL_MODUS_FORMULAR(TFrm_ExcelUnterrichtsImport,
                      unterrichtsimportmodus_detail::TExcelUnterrichtsImportModusFormular);
TESSIL_MODUS_FORMULAR(TFrm_UVDImpOrt, unterrichtsimportmodus_detail::TUVDImportModusFormular);

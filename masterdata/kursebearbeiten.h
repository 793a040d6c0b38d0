#pragma once

// The course editor "Kurse bearbeiten": the courses of one section in a grid, filtered by section
// and grade level, with the commands on marked courses (delete, extra teachers, grade levels,
// continuation kind, course data into the students' rows, copy into another section). The rules
// live in kurseregeln.h, the writes in kursoperationen.h; the form shows and forwards.

#include <QList>
#include <QPair>
#include <functional>
#include <memory>
#include <optional>

#include "core/util/schooltypes.h"
#include "masterdata/kursoperationen.h"
#include "masterdata/stammdateneditor.h"

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class TKurs;

namespace db {
class Dataset;
class Query;
} // namespace db

class TFrm_Kurse : public TStammdatenEditor
{
    Q_OBJECT
public:
    explicit TFrm_Kurse(QWidget *parent = nullptr);
    ~TFrm_Kurse() override;

    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    bool NavigatorBeforeAction(TEditorNavAktion aktion) override;
    bool AktionAusfuehren(const QString &aktion) override;

    // The course list under the filter of the bar.
    void Neuladen();
    void Sortieren(int sortierArt);
    void btnSortClick();
    void btnNeuLadenClick();
    QString btnExcelExportClick() { return ExcelExport(); }
    void FilterJahrgangAus();
    void KlassenZeigen(bool an);

    void NavigatorLoeschen(bool *kursLoeschen);
    void NavigatorEinfuegen();
    void MarkierteKurseLoeschen();
    void ZusatzLehrerClick();
    void JahrgaengeClick();
    void FortschreibungsartClick();
    void KursdatenBeiSchuelernClick();
    void KurseKopierenClick();
    void KurseEinfuegenClick();
    void AllesMarkierenClick();

    QList<qint64> MarkierteIDs() const;
    qint64 AktuelleID() const;
    void GeheZu(qint64 id);
    qint64 AbschnittID() const;
    void setAbschnittID(qint64 id);
    void setJahrgangID(qint64 id);

    // The facts of the school used instead of the own school's (tests, screenshots).
    TSchulForm Schulform() const;
    std::optional<TSchulForm> SchulformVorgabe;

    TKurs *FListObj = nullptr;
    QList<TKursKopie> slKurse;
    qint64 FSJA_ID_von = 0, FSJA_ID_nach = 0;
    bool FAutoWidth = false;

    DataGrid *grdKurse;
    QComboBox *cbxAbschnitt, *lucbxJahrgang, *cbxSortierung;
    QCheckBox *chbOhneJahrgang, *chbKlassenZeigen;
    QPushButton *btnFilterAus, *btnNeuSortieren, *btnNeuLaden, *btnExcelExport, *btnLoeschen, *btnLehrer,
        *btnJahrgaenge, *btnFortschreibungsart, *btnSchuelerAktualisieren, *btnKopieren, *btnEinfuegen,
        *btnAllesMarkieren;
    QMenu *pmGrid;
    QAction *mniLoeschen;

protected:
    bool eventFilter(QObject *objekt, QEvent *ereignis) override;

private:
    db::Query *quelle() const;
    db::Connection *verbindung() const;
    // The current course once pending edits are posted; 0 when nothing may run.
    qint64 befehlBeginnen();
    // The marked courses when more than one is marked, else the current one.
    static QList<qint64> befehlsZiele(const QList<qint64> &markiert, qint64 aktuell);
    void spaltenAufbauen();
    void felderBerechnen(db::Dataset &ds);
    void listenLesen();
    void freigaben();

    bool m_gezeigt = false;
    bool m_klassen = false;
    QList<QPair<qint64, QString>> m_sichtbareJahrgaenge;
    QMetaObject::Connection m_modelReset;
};

#pragma once

// The term change wizard: page 1 with the five steps and their options, page 2 "Daten prüfen"
// with the check grid in a school-year change. Its decisions and runs are those of
// TAbschnittswechselAssistent; this window shows them and forwards the clicks.

#include <QDialog>
#include <memory>

#include "groups/abschnittswechselassistent.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace db {
class Connection;
}

namespace groups {

class TAbschnittswechselGrid;

class TFrm_NeuerAbschnittswechsel : public QDialog
{
    Q_OBJECT
public:
    TFrm_NeuerAbschnittswechsel(db::Connection *connection, bool istGruppenprozess,
                                const QList<qint64> &auswahl, QWidget *parent = nullptr);
    ~TFrm_NeuerAbschnittswechsel() override;

    TAbschnittswechselAssistent &Assistent() const { return *m_assistent; }
    bool FDoTerminate() const { return m_assistent->FDoTerminate; }
    // Selection, texts and presets (the first show runs it).
    void FormShow();
    int Seite() const;

    QLabel *lblTitel, *lblUntertitel, *lblInfo;
    QLineEdit *edJahrVon, *edAbschnVon, *edEntlassdatum, *edJahrNach, *edAbschnNach;
    QCheckBox *chbx0, *chbx1, *chbx2, *chbx3, *chbx4;
    QLabel *lbl0, *lbl1, *lbl2, *lbl3, *lbl4;
    QCheckBox *chbxFaecherKopieren, *chbxKurseKopieren, *chbxKursartNichtUebernehmen;
    QLineEdit *edNeuerAbschnittVon, *edNeuerAbschnittBis;
    QCheckBox *chbxBenutzeKlassenDaten, *chbxFaecherKopierenNurWennLeer;
    QPushButton *btnZurueck, *btnWeiter, *btnFertig, *btnAbbrechen;
    TAbschnittswechselGrid *Raster = nullptr;

    void btnWeiterClick();
    void btnFertigClick();
    void btnZurueckClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void zustandZeigen();
    void klick(int schritt);
    bool optionenLesen();
    void knoepfe();

    std::unique_ptr<TAbschnittswechselAssistent> m_assistent;
    QStackedWidget *m_seiten = nullptr;
    QList<QCheckBox *> m_schritte;
    QList<QLabel *> m_texte;
    bool m_gezeigt = false;
};

} // namespace groups

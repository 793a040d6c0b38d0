#pragma once

// "Personengruppen bearbeiten": the groups on the left with their kind, additional information
// and collective address, the members of the chosen group in the middle in their order or by
// name, the chosen member's details on the right; mail to marked members and the refresh of the
// members' contact data from the teacher, student and guardian records.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "masterdata/stammdateneditor.h"

class QAction;
class QComboBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QToolBar;
class TFeldBinder;

namespace db {
class Connection;
class DataSource;
class Query;
} // namespace db

class TFrm_PersonenGruppen : public TStammdatenEditor
{
    Q_OBJECT
public:
    explicit TFrm_PersonenGruppen(QWidget *parent = nullptr);
    ~TFrm_PersonenGruppen() override;

    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    bool AktionAusfuehren(const QString &aktion) override;

    // Right 12 or 75 (unset: none): without it everything is read-only.
    std::function<bool()> DarfAendern;
    // The school's mail settings at the time of use.
    std::function<bool()> SmtpVersand, BlindKopie, DienstlicheAdresse;
    // The program's compose window for the addresses, used when SmtpVersand says so; otherwise
    // one address goes to "mailto:", several to the desktop's mail program.
    std::function<void(const QStringList &adressen, bool blindKopie)> OnSmtpSenden;

    bool MitgliederNachName() const;
    void setMitgliederNachName(bool on);
    // The members of the current group again.
    bool MitgliederLesen();
    bool SortierungReorganisieren();
    bool DatenAbgleichen();
    // The marked members' addresses (the current one's when none is marked); false with the
    // message "Keine E-Mail-Adressen gefunden" when there is none.
    bool EMailSenden();
    void AlleAuswaehlen();
    void AuswahlAufheben();
    db::Query *Mitglieder() const { return m_mitglieder.get(); }

    DataGrid *grdGruppen;
    DataGrid *grdMitglieder;
    QGroupBox *grpMitglieder;
    QComboBox *cbSortierung;
    QPushButton *btnReorganisieren;
    QToolBar *navMitglieder;
    QAction *actNeu, *actLoeschen, *actSpeichern, *actAbbrechen;
    QAction *actMailSenden, *actAlleAuswaehlen, *actAuswahlAufheben;
    TFeldBinder *felderGruppe = nullptr;
    TFeldBinder *felderMitglied = nullptr;

private:
    db::Query *gruppen() const;
    db::Connection *verbindung() const;
    bool nurLesen() const;
    void felderAufbauen();
    void gruppenSpalten();
    void mitgliederSpalten();
    bool mitgliederVorAktion();
    static void meldeFehler(const QString &text);

    qint64 m_gruppeGelesen = -1;
    QWidget *m_gruppenFelder = nullptr;
    QWidget *m_mitgliedFelder = nullptr;
    db::DataSource *m_dsGruppe = nullptr;
    db::DataSource *m_dsMitglied = nullptr;
    std::unique_ptr<db::Query> m_mitglieder;
    QMetaObject::Connection m_reset, m_mReset;
};

#pragma once

// "Weitere Adressen": the navigator of the student's address links (a new link through the address
// search, delete, post, cancel) and "Adressdaten bearbeiten" on the linked general address.

#include <QPointer>
#include <memory>

#include "mainwindow/karteiseiten.h"

class QAction;
class TDBNavigatorButtons;
namespace db {
class DataSource;
}
class QPushButton;
class QToolBar;

namespace mainwindow {

// The address search registers under this name. It receives "Ergebnis" (a TDialogErgebnis to fill
// with "Adresse_ID").
inline constexpr const char *DlgAdresseSuchen = "TFrm_AdresseSuchen";

inline const QString kKeineAdresse = QStringLiteral("Es ist keine Adresse eingetragen");

class TAllgAdrBefehle : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TAllgAdrBefehle(QWidget *seite);
    ~TAllgAdrBefehle() override;
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    // Each is suppressed without a current student and refused without the edit right (12);
    // deleting needs right 13 as well. True when something was written.
    bool AdresseEinfuegen();
    bool AdresseLoeschen();
    bool Speichern();
    void Abbrechen();
    // Opens the general-address editor on the linked address; the link row shows the changes.
    bool AdressdatenBearbeiten();

    QToolBar *navAllgAdr = nullptr;
    QAction *actEinfuegen = nullptr, *actLoeschen = nullptr, *actSpeichern = nullptr, *actAbbrechen = nullptr;
    QPushButton *btnBetriebBearbeiten = nullptr;

private:
    bool darf(int recht) const;
    QPointer<TSchuelerKartei> m_kartei;
    // the buttons follow the links' state as a data-set navigator's do
    std::unique_ptr<TDBNavigatorButtons> m_knoepfe;
    QPointer<db::DataSource> m_quelle;
};

} // namespace mainwindow

#pragma once

// The "KAoA" page: the student's career-orientation entries with their navigator. New and
// changed entries go through the entry dialog of its module; deleting is a statement of ours.

#include <QVariantMap>

#include "mainwindow/karteiseiten.h"

class DataGrid;
class QAction;
class QToolBar;

namespace db {
class Connection;
}

namespace mainwindow {

// Name under which the entry dialog registers; its arguments are those of KAoADialogArgumente.
inline constexpr const char *DlgKAoAMerkmaleEingeben = "TFrm_KAoAMerkmaleEingeben";

// Deletes the entry when it belongs to the student (one statement); false with the message.
bool KAoAEintragLoeschen(db::Connection &c, qint64 schuelerID, qint64 id, QString *meldung = nullptr);

class TKAoASeite : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TKAoASeite(QWidget *parent = nullptr);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    // The navigator's buttons.
    void KAoAEintragNeu();
    void KAoAEintragBearbeiten();
    void KAoAEintragLoeschenFragen();
    // The dialog's arguments for a new entry (no row) or the current row.
    QVariantMap KAoADialogArgumente(bool neu) const;

    DataGrid *grdKAoA = nullptr;
    QToolBar *navKAoA = nullptr;
    QAction *navEinfuegen = nullptr, *navBearbeiten = nullptr, *navLoeschen = nullptr;

private:
    void neuLaden();
    TSchuelerKartei *m_kartei = nullptr;
};

} // namespace mainwindow
